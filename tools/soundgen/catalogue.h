// Every clip the game ships, by the array and index the game plays it from, with the function
// that synthesizes it. The roles are the game's sound arrays: menu/match music (`fonTrack`),
// interface effects (`soundTrack`), match hits (`eatSound`), the mower engine (`carSound`) and
// the shop's preview-mower engine (`CommonMain.CarSound`).
// Limits: every clip is mono at kRate; renders take a few hundred milliseconds each.
#pragma once

#include <string>
#include <vector>

#include "tools/soundgen/dsp.h"

namespace mower::soundgen {

inline constexpr int kRate = 44100;

struct Sound {
    std::string role;      // manifest group: music, effects, eat, car, preview
    int index = 0;         // index in the game's array for that role
    std::string file;      // file name under resources/sounds/
    std::string what;      // what it is and when the game plays it
    bool loop = false;     // played looping; rendered seamless
    float quality = 0.3f;  // Vorbis VBR quality, -0.1 .. 1
    Clip (*render)() = nullptr;
};

// In manifest order: grouped by role, indices ascending from 0 without gaps.
const std::vector<Sound>& Catalogue();

// Music (music.cpp)
Clip RenderMenuMusicA();
Clip RenderMenuMusicB();
Clip RenderMatchMusic();
Clip RenderCountdownMusic();
// Countdown music is played at this pitch; it is rendered so the ticks land on the numbers.
inline constexpr double kCountdownPitch = 0.8;

// Interface effects and match hits (effects.cpp)
Clip RenderClick();
Clip RenderRewardAccept();
Clip RenderDialogOpen();
Clip RenderMunch();
Clip RenderFenceCrunch();
Clip RenderBotEliminated();
Clip RenderHouseCrash();
Clip RenderTreeFall();

// Engines (engine_sounds.cpp)
Clip RenderEngineDrive();
Clip RenderEngineCut();
Clip RenderEngineRev();

}  // namespace mower::soundgen
