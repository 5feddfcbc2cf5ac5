// The list of shipped clips (see catalogue.h).
#include "tools/soundgen/catalogue.h"

namespace mower::soundgen {

// Builds one table that ties every role and index to a file name, a description, playback and
// encoding settings, and the function that renders the clip. Fetching the table synthesizes
// nothing: a row holds only a function pointer, and the work starts when a caller invokes it. Rows
// are filled by position, so their values must follow the field order of Sound. The loop flag of a
// row is stored apart from Clip::loop, which a renderer sets on its own result, so a change to one
// must be carried to the other.
const std::vector<Sound>& Catalogue() {
    // A function-local static is built once, on the first call, and lives until the program exits,
    // so callers may keep the returned reference or pointers to its rows.
    static const std::vector<Sound> sounds = {
        {"music", 0, "music_0.ogg",
         "Menu music A: sunny marimba tune in C, 100 BPM, 8-bar loop; the menu picks A or B", true, 0.3f,
         RenderMenuMusicA},
        {"music", 1, "music_1.ogg", "Menu music B: strummed ukulele and whistle in F, 112 BPM, 8-bar loop",
         true, 0.3f, RenderMenuMusicB},
        {"music", 2, "music_2.ogg",
         "Match music: driving chip lead in G, 140 BPM, 36-bar loop (62 s: tune, breakdown, reprise, build); "
         "starts with the start word",
         true, 0.3f, RenderMatchMusic},
        {"music", 3, "music_3.ogg",
         "Countdown: 3-2-1 ticks 0.9 s apart over a swell and the go chord; timed for playback at pitch 0.8",
         false, 0.3f, RenderCountdownMusic},
        {"effects", 0, "effect_0.ogg", "Click: every button press, screen switch and dialog button", false,
         0.4f, RenderClick},
        {"effects", 1, "effect_1.ogg", "Reward: accepting a completed quest or a rank-up", false, 0.4f,
         RenderRewardAccept},
        {"effects", 2, "effect_2.ogg", "Dialog open: a quest or rank dialog appears", false, 0.4f,
         RenderDialogOpen},
        {"eat", 0, "eat_0.ogg", "Grass munch; spare, no match event plays track 0", false, 0.4f, RenderMunch},
        {"eat", 1, "eat_1.ogg", "Fence or bush crunched", false, 0.4f, RenderFenceCrunch},
        {"eat", 2, "eat_2.ogg", "The player eliminates a bot", false, 0.4f, RenderBotEliminated},
        {"eat", 3, "eat_3.ogg", "House or car smashed", false, 0.4f, RenderHouseCrash},
        {"eat", 4, "eat_4.ogg", "Tree knocked over", false, 0.4f, RenderTreeFall},
        {"car", 0, "car_0.ogg", "Mower engine while driving (loop)", true, 0.3f, RenderEngineDrive},
        {"car", 1, "car_1.ogg", "Mower engine while cutting grass (loop)", true, 0.3f, RenderEngineCut},
        {"preview", 0, "preview_engine.ogg", "Shop preview mower: a quick rev when a skin is picked", false,
         0.3f, RenderEngineRev},
    };
    return sounds;
}

}  // namespace mower::soundgen
