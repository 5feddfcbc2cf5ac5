// The scenario runner's input commands: `touch down|up` (one finger at the centre of the
// screen), `steer X Z` (the joystick's direction in world X/Z, or 0 0 to let go of it) and
// `key back`. Each takes effect at the start of the next frame, as a real finger's would.
#include <charconv>
#include <cmath>
#include <ostream>
#include <string>

#include "app/runner_hooks.h"
#include "engine/core/input/input_feed.h"
#include "platform/screen.h"

namespace mower {
namespace {

constexpr int kRunnerFinger = 0;

glm::vec2 ScreenCentre() {
    return {Screen::width() * 0.5f, Screen::height() * 0.5f};
}

const bool touchRegistered =
    RegisterRunnerCommand("touch", [](const std::vector<std::string>& args, std::ostream&) {
        // The runner checked the shape: one word, "down" or "up". A second down or an up with no
        // finger on the screen changes nothing, as with a real screen.
        if (args.at(0) == "down") {
            if (!InputFeed::FingerWillBeDown(kRunnerFinger))
                InputFeed::FingerDown(kRunnerFinger, ScreenCentre());
        } else {
            if (InputFeed::FingerWillBeDown(kRunnerFinger))
                InputFeed::FingerUp(kRunnerFinger, ScreenCentre());
        }
        return std::string();
    });

const bool steerRegistered =
    RegisterRunnerCommand("steer", [](const std::vector<std::string>& args, std::ostream&) {
        double x = 0, z = 0;
        if (!ParseRunnerNumber(args.at(0), -1e6, 1e6, x) || !ParseRunnerNumber(args.at(1), -1e6, 1e6, z))
            return std::string("steer: X and Z must be finite numbers from -1e6 to 1e6");
        InputFeed::Steer({static_cast<float>(x), static_cast<float>(z)});
        return std::string();
    });

const bool backRegistered = RegisterRunnerCommand("key", [](const std::vector<std::string>&, std::ostream&) {
    InputFeed::BackKey();
    return std::string();
});

}  // namespace
}  // namespace mower
