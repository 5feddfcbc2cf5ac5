// The scenario runner's `ads`: what the stand-in ad networks give their next requests.
//   ads A|B loaded|nofill|skipped|failed   sets the outcome (see sdk/StandInAds.h)
//   ads A|B                                prints `ads A = STATE ...` (loaded, loading, empty,
//                                          ready, playing; request counts; the last "npa")
// Works before the first `scene`, so a script can set the outcome of the very first load.
#include <ostream>

#include "app/runner_hooks.h"
#include "sdk/StandInAds.h"

namespace mower {
namespace {

const bool registered =
    RegisterRunnerCommand("ads", [](const std::vector<std::string>& args, std::ostream& out) {
        if (args.empty() || args.size() > 2 || (args[0] != "A" && args[0] != "B"))
            return std::string("usage: ads A|B [loaded|nofill|skipped|failed]");
        const char network = args[0][0];
        if (args.size() == 1) {
            out << "ads " << network << " = " << StandInAds::Describe(network) << "\n";
            return std::string();
        }
        StandInAds::Outcome outcome;
        if (!StandInAds::ParseOutcome(args[1], &outcome))
            return "ads: unknown outcome \"" + args[1] + "\" (loaded, nofill, skipped or failed)";
        StandInAds::SetOutcome(network, outcome);
        return std::string();
    });

}  // namespace
}  // namespace mower
