// Rewarded-video ad networks, as the game sees them. Two kinds exist and the game uses one of
// each:
//   kind A: one rewarded-video object per app; a load carries a request with extras, then the
//           object reports loaded or failed; a show plays the video and reports rewarded (only
//           when it was watched to its end) and then closed, in that order, always closed last.
//   kind B: placements by id that the network keeps loaded by itself once initialised; a show
//           takes a result callback that gets Finished, Skipped or Failed exactly once.
// Every event and result is delivered on the main thread from the frame loop, never from inside
// the call that caused it, so a handler may call the network again. Times are real seconds
// (unscaled), so ads keep their pace while the game's time scale is 0.
// Who provides them is wired outside the game (AdNetworks::Install); the game only reads
// AdNetworks::A() and B(), which are null until a backend is installed.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace mower {

// A load request of kind A. `extras` are network parameters ("npa" = "1" asks for
// non-personalised ads, "0" or absent for personalised ones).
struct AdRequest {
    std::map<std::string, std::string> extras;
};

// What a watched kind-A video grants, as the network's dashboard configures it.
struct AdReward {
    std::string type;
    double amount = 0;
};

// The result of a kind-B show.
enum class AdShowResult { Finished, Skipped, Failed };

// Kind A: the rewarded-video object.
class IRewardedVideoA {
public:
    virtual ~IRewardedVideoA() = default;

    // Starts the network with the application id (a build setting); once per app, later calls
    // are ignored. Loads made before it are refused with a log line and onAdFailedToLoad.
    virtual void Initialize(const std::string& appId) = 0;
    // Starts loading one video for the ad unit (a build setting); a video already loaded and not
    // shown is dropped. Ends with exactly one of onAdLoaded or onAdFailedToLoad.
    virtual void LoadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    // A loaded video is waiting to be shown.
    virtual bool IsLoaded() const = 0;
    // Plays the loaded video full screen and uses it up; without one it is a log line and
    // nothing. A show always ends with onAdClosed, preceded by onAdRewarded when watched.
    virtual void Show() = 0;

    // Events, set by the game; each may be empty.
    std::function<void()> onAdLoaded;
    std::function<void(const std::string& reason)> onAdFailedToLoad;  // "no fill", "internal error", ...
    std::function<void()> onAdOpening;
    std::function<void(const AdReward&)> onAdRewarded;
    std::function<void()> onAdClosed;
};

// Kind B: rewarded placements.
class IPlacementAdsB {
public:
    virtual ~IPlacementAdsB() = default;

    // The network can run on this device.
    virtual bool IsSupported() const = 0;
    virtual bool IsInitialized() const = 0;
    // Starts the network with the game id (a build setting); it then loads its placements in
    // the background and reloads a placement after each show.
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    // A video of the placement can be shown now.
    virtual bool IsReady(const std::string& placementId) const = 0;
    // Plays the placement's video; `onResult` gets exactly one result (Failed at once, in the
    // next frame, when the placement is not ready).
    virtual void Show(const std::string& placementId, std::function<void(AdShowResult)> onResult) = 0;
};

// The networks the running program has. Installed once at start by the program's wiring.
class AdNetworks {
public:
    static void Install(std::unique_ptr<IRewardedVideoA> a, std::unique_ptr<IPlacementAdsB> b);
    // Null while no backend is installed: callers skip the call.
    static IRewardedVideoA* A();
    static IPlacementAdsB* B();
    // Drops both (shutdown, tests).
    static void Reset();
};

}  // namespace mower
