// Local stand-ins of the two rewarded-video networks (platform/ads.h). Nothing is fetched or
// sent: a load waits a short time in real seconds and then has a video or not, and a video is a
// full-screen view (sdk/RewardedVideoOverlay.h) with the network's name, a countdown and a close
// control. Network A reports rewarded then closed; network B reports Finished, Skipped or Failed.
//
// What the next requests get is set per network (StandInAds::SetOutcome; the runner's
// `ads A|B loaded|nofill|skipped|failed`). Each load takes the outcome current when it starts:
//   loaded  - a video loads and plays to its end unless the player closes it early;
//   nofill  - the load ends with no video;
//   skipped - a video loads; when shown, the viewer closes it after kSkipAfter seconds;
//   failed  - network A: the load fails with an error; network B: the placement reports ready
//             but the show fails (result Failed).
// Network B keeps one video cached for all its placements and reloads it after each show, and
// retries every kRetrySeconds while it has none. Ids are logged masked only.
// Events come from the frame loop, on the main thread, through a long-lived pump object.
#pragma once

#include <functional>
#include <string>

#include "platform/ads.h"
#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class RewardedVideoOverlay;

class StandInAds {
public:
    enum class Outcome { Loaded, NoFill, Skipped, Failed };

    static constexpr float kLoadSecondsA = 1.0f;
    static constexpr float kLoadSecondsB = 1.5f;
    static constexpr float kRetrySeconds = 5.0f;
    static constexpr float kVideoSeconds = 5.0f;
    static constexpr float kSkipAfter = 1.0f;

    // Outcome of the next requests of network 'A' or 'B' (default Loaded). Holds across engine
    // restarts within the process, so a script may set it before its first scene.
    static void SetOutcome(char network, Outcome outcome);
    static Outcome OutcomeOf(char network);
    static bool ParseOutcome(const std::string& word, Outcome* out);
    static const char* OutcomeName(Outcome outcome);
    // Back to the defaults (tests).
    static void ResetOutcomes();

    // Installs both stand-ins when no networks are installed yet.
    static void InstallIfMissing();
    // One line describing a network's state, for the runner ("loaded requests=2 npa=0").
    static std::string Describe(char network);
};

// Network A stand-in: one rewarded-video object.
class StandInRewardedVideoA final : public IRewardedVideoA {
public:
    ~StandInRewardedVideoA() override;
    void Initialize(const std::string& appId) override;
    void LoadAd(const AdRequest& request, const std::string& adUnitId) override;
    bool IsLoaded() const override { return loaded_; }
    void Show() override;

    bool initialized() const { return initialized_; }
    int requests() const { return requests_; }
    bool loading() const { return loading_; }
    bool playing() const { return playing_; }
    const AdRequest& lastRequest() const { return lastRequest_; }

    // The pump's per-frame check: a view destroyed from outside still ends the show.
    void CheckView();

private:
    bool initialized_ = false;
    bool loaded_ = false;
    bool loading_ = false;
    bool playing_ = false;
    int requests_ = 0;
    unsigned generation_ = 0;  // a newer load supersedes an older one still waiting
    StandInAds::Outcome videoOutcome_ = StandInAds::Outcome::Loaded;
    AdRequest lastRequest_;
    Ref<RewardedVideoOverlay> view_;
};

// Network B stand-in: placements sharing one cached video.
class StandInPlacementsB final : public IPlacementAdsB {
public:
    ~StandInPlacementsB() override;
    bool IsSupported() const override { return true; }
    bool IsInitialized() const override { return initialized_; }
    void Initialize(const std::string& gameId, bool testMode) override;
    bool IsReady(const std::string& placementId) const override;
    void Show(const std::string& placementId, std::function<void(AdShowResult)> onResult) override;

    int loads() const { return loads_; }
    bool playing() const { return playing_; }

    void CheckView();

private:
    void Load(float delay);
    bool initialized_ = false;
    bool ready_ = false;
    bool loading_ = false;
    bool playing_ = false;
    bool testMode_ = false;
    int loads_ = 0;
    StandInAds::Outcome videoOutcome_ = StandInAds::Outcome::Loaded;
    std::function<void(AdShowResult)> onResult_;
    Ref<RewardedVideoOverlay> view_;
};

// The long-lived object that drives the stand-ins from the frame loop: timers on real time and
// a per-frame check of the networks' views.
class AdNetworkPump : public Component {
    MOWER_COMPONENT(AdNetworkPump, Component)
public:
    static void Reflect(TypeBuilder<AdNetworkPump>&) {}
    // Runs `call` on the main thread once `delay` real seconds have passed (next frame at least).
    static void After(const void* owner, float delay, std::function<void()> call);
    // Drops the waiting calls of `owner` (a network going away).
    static void Cancel(const void* owner);
    void Update() override;
};

}  // namespace mower
