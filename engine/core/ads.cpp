// The installed rewarded-video networks; the program's wiring puts them here at start.
#include "platform/ads.h"

namespace mower {

namespace {
struct Installed {
    std::unique_ptr<IRewardedVideoA> a;
    std::unique_ptr<IPlacementAdsB> b;
};
Installed& Slot() {
    static Installed installed;
    return installed;
}
}  // namespace

void AdNetworks::Install(std::unique_ptr<IRewardedVideoA> a, std::unique_ptr<IPlacementAdsB> b) {
    Slot().a = std::move(a);
    Slot().b = std::move(b);
}

IRewardedVideoA* AdNetworks::A() {
    return Slot().a.get();
}

IPlacementAdsB* AdNetworks::B() {
    return Slot().b.get();
}

void AdNetworks::Reset() {
    Slot().a.reset();
    Slot().b.reset();
}

}  // namespace mower
