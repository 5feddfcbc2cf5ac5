// Hands the ads controller the ids of the build configuration (only the Android record is read,
// as on the phones the ids were made for) and the app-start count of the profile. The profile
// and the configuration sit above the services, so they reach down to the controller rather
// than the controller reaching up.
#include "progression/ProjectConfig.h"
#include "progression/Var.h"
#include "services/ADS.h"

namespace mower {
namespace {

[[maybe_unused]] const bool linked = [] {
    ADS::Link({
        .readConfig =
            [] {
                std::shared_ptr<const AndroidProjectConfig> android = AndroidProjectConfig::Load();
                return ADS::ConfigIds{android->General.NetworkBGameId, android->General.RewardedTag,
                                      android->General.Rewarded, android->Android.ZentrixId};
            },
        .countAppStart = [] { ++Var::counterSession; },  // saturates: the stored count may be anything
    });
    return true;
}();

}  // namespace
}  // namespace mower
