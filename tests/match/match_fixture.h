// The real match scene, headless, for the match tests: null audio, an in-memory store, the game's
// own resources, and the profile flags a match reads reset before and after each test.
#pragma once

#include <cmath>

#include "core/engine_fixture.h"
#include "match/GameMain.h"
#include "platform/audio.h"
#include "progression/Var.h"

namespace mower::test {

class MatchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Audio::Install(MakeNullAudio());
        Prefs::Install(MakeMemoryPrefs());
        Resources::SetRoot(MOWER_SOURCE_DIR "/resources");
        Resources::ClearCache();
        Var::PlusLVL = false;
        Var::KillerName.clear();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Var::PlusLVL = false;
        Var::KillerName.clear();
        Prefs::Install(nullptr);
        Audio::Install(nullptr);
    }

    // The profile as stored, then the match scene and its first frame. `running` clears the
    // start flag as the countdown would.
    void LoadMatch(bool running) {
        Var::Load();
        LoadNow("GameScreen");
        if (running && GameMain::Instance) GameMain::Instance->gameOverDO = false;
    }
    static void Seconds(float s) { Frame(static_cast<int>(std::lround(s * 60.0f))); }
};

}  // namespace mower::test
