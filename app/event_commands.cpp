// The scenario runner's `events`: the analytics and attribution events the game handed to the
// outside services since the last `events`, one per line, as the services' journal feed
// writes them ("A EV_START_1", "B level_start {"level":1}", "B flush",
// "attribution start {...}" with keys masked).
#include <ostream>

#include "app/runner_hooks.h"
#include "sdk/EventJournal.h"

namespace mower {
namespace {

const bool registered =
    RegisterRunnerCommand("events", [](const std::vector<std::string>&, std::ostream& out) {
        for (const std::string& line : EventJournal::TakeFeed()) out << line << "\n";
        return std::string();
    });

}  // namespace
}  // namespace mower
