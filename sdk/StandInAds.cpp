// The stand-in rewarded-video networks, their pump object and their wiring into the program.
#include "sdk/StandInAds.h"

#include <vector>

#include "platform/app.h"
#include "platform/gameobject.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "sdk/EventJournal.h"
#include "sdk/RewardedVideoOverlay.h"

namespace mower {

// Simulates two rewarded-video networks on one static list of timers, which the pump's Update
// drains each frame. A load or a failed show queues a closure under its network's address; running
// it later changes that network's flags and fires its callbacks. A show that starts hands over to
// the overlay, whose onClosed ends the playing state, while CheckView covers a view that vanished
// without calling it. Initialize comes first: network A refuses loads before it, and network B
// starts its own loading from it.
MOWER_REGISTER(AdNetworkPump)

namespace {

using Outcome = StandInAds::Outcome;

struct Outcomes {
    Outcome a = Outcome::Loaded;
    Outcome b = Outcome::Loaded;
};
Outcomes& TheOutcomes() {
    static Outcomes outcomes;
    return outcomes;
}

// The owner pointer is only compared, as the key for Cancel, and never dereferenced. The due time
// is on the unscaled clock, so a paused or slowed game does not hold it back.
struct Timer {
    const void* owner;
    double due;
    std::function<void()> call;
};
std::vector<Timer>& Timers() {
    // Never destroyed: the networks that own timers are destroyed with the installed networks,
    // whose static holder may outlive a static vector here.
    static auto* timers = new std::vector<Timer>;
    return *timers;
}
Ref<AdNetworkPump>& ThePump() {
    static Ref<AdNetworkPump> pump;
    return pump;
}

// The handle tests false once the pump object is gone, so the next After makes a new one. Waiting
// timers sit in the static list, not in the pump, and carry over.
void EnsurePump() {
    if (ThePump()) return;
    GameObject* go = CreateGameObject("AdNetworks");
    DontDestroyOnLoad(go);
    ThePump() = go->AddComponent<AdNetworkPump>();
}

// -1 is the overlay's value for "no early close"; Skipped gives 1 second of the 5-second video.
float SkipAfter(Outcome outcome) {
    return outcome == Outcome::Skipped ? StandInAds::kSkipAfter : -1.0f;
}

}  // namespace

// ---- outcomes

void StandInAds::SetOutcome(char network, Outcome outcome) {
    (network == 'B' ? TheOutcomes().b : TheOutcomes().a) = outcome;
}

StandInAds::Outcome StandInAds::OutcomeOf(char network) {
    return network == 'B' ? TheOutcomes().b : TheOutcomes().a;
}

// Matching is exact and case-sensitive. On an unknown word *out is left untouched, so the caller's
// earlier value stands.
bool StandInAds::ParseOutcome(const std::string& word, Outcome* out) {
    static const std::pair<const char*, Outcome> names[] = {{"loaded", Outcome::Loaded},
                                                            {"nofill", Outcome::NoFill},
                                                            {"skipped", Outcome::Skipped},
                                                            {"failed", Outcome::Failed}};
    for (const auto& [name, value] : names)
        if (word == name) {
            *out = value;
            return true;
        }
    return false;
}

const char* StandInAds::OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Loaded:
            return "loaded";
        case Outcome::NoFill:
            return "nofill";
        case Outcome::Skipped:
            return "skipped";
        case Outcome::Failed:
            return "failed";
    }
    return "loaded";
}

// A load of network A that is already waiting keeps the outcome it captured when it was requested.
void StandInAds::ResetOutcomes() {
    TheOutcomes() = {};
}

void StandInAds::InstallIfMissing() {
    if (AdNetworks::A() || AdNetworks::B()) return;
    AdNetworks::Install(std::make_unique<StandInRewardedVideoA>(), std::make_unique<StandInPlacementsB>());
}

std::string StandInAds::Describe(char network) {
    if (network == 'B') {
        // The cast gives null both for an absent network and for another implementation, so either
        // one reads "none".
        auto* b = dynamic_cast<StandInPlacementsB*>(AdNetworks::B());
        if (!b) return "none";
        std::string state = b->playing() ? "playing" : b->IsReady("") ? "ready" : "empty";
        return state + " loads=" + std::to_string(b->loads()) + " next=" + OutcomeName(OutcomeOf('B'));
    }
    auto* a = dynamic_cast<StandInRewardedVideoA*>(AdNetworks::A());
    if (!a) return "none";
    // The order matters: LoadAd does not check for a running video, so A can be playing and
    // loading at once, and playing wins.
    std::string state = a->playing()    ? "playing"
                        : a->IsLoaded() ? "loaded"
                        : a->loading()  ? "loading"
                                        : "empty";
    auto npa = a->lastRequest().extras.find("npa");
    return state + " requests=" + std::to_string(a->requests()) +
           " npa=" + (npa == a->lastRequest().extras.end() ? std::string("none") : npa->second) +
           " next=" + OutcomeName(OutcomeOf('A'));
}

// ---- pump

void AdNetworkPump::After(const void* owner, float delay, std::function<void()> call) {
    EnsurePump();
    // Even a delay of 0 only joins the list, so the caller finishes before its callback runs in a
    // later sweep.
    Timers().push_back({owner, Time::unscaledTime() + delay, std::move(call)});
}

// Both network destructors need this: their queued closures hold a raw this pointer.
void AdNetworkPump::Cancel(const void* owner) {
    std::erase_if(Timers(), [owner](const Timer& t) { return t.owner == owner; });
}

void AdNetworkPump::Update() {
    const double now = Time::unscaledTime();
    // Calls due in the same frame run in the order they were added, not by due time: after one
    // long frame, a 1.5 s timer added first runs before a 1.0 s timer added second.
    std::vector<std::function<void()>> due;
    auto& timers = Timers();
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->due <= now) {
            due.push_back(std::move(it->call));
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
    // Run after the sweep: a call may add timers.
    for (auto& call : due) call();
    if (auto* a = dynamic_cast<StandInRewardedVideoA*>(AdNetworks::A())) a->CheckView();
    if (auto* b = dynamic_cast<StandInPlacementsB*>(AdNetworks::B())) b->CheckView();
}

// ---- network A

StandInRewardedVideoA::~StandInRewardedVideoA() {
    AdNetworkPump::Cancel(this);
}

void StandInRewardedVideoA::Initialize(const std::string& appId) {
    if (initialized_) return;
    initialized_ = true;
    // On phones an empty id means the one in the app's manifest.
    Log::Info("ads A: initialised (application " +
              (appId.empty() ? std::string("from the build") : MaskSecret(appId)) + ")");
}

void StandInRewardedVideoA::LoadAd(const AdRequest& request, const std::string& adUnitId) {
    ++requests_;
    lastRequest_ = request;
    loaded_ = false;
    // Each request takes a new number, and a timer with an older one returns silently. Two quick
    // calls get 1 and 2, and only the second reports a result.
    const unsigned generation = ++generation_;
    auto fail = [this, generation](std::string reason) {
        AdNetworkPump::After(this, 0, [this, generation, reason] {
            if (generation != generation_) return;
            // A refused request may have replaced a load that had set this flag; that load's timer
            // now returns early, so the flag is cleared here.
            loading_ = false;
            if (onAdFailedToLoad) onAdFailedToLoad(reason);
        });
    };
    if (!initialized_) {
        Log::Error("ads A: a load before Initialize is refused");
        fail("not initialised");
        return;
    }
    if (adUnitId.empty()) {
        Log::Error("ads A: a load without an ad unit id is refused");
        fail("invalid request");
        return;
    }
    loading_ = true;
    // Captured now, so a SetOutcome during the one-second wait affects the next request, not this
    // one.
    const Outcome outcome = StandInAds::OutcomeOf('A');
    AdNetworkPump::After(this, StandInAds::kLoadSecondsA, [this, generation, outcome] {
        if (generation != generation_) return;  // replaced by a newer request
        loading_ = false;
        if (outcome == Outcome::NoFill || outcome == Outcome::Failed) {
            const char* reason = outcome == Outcome::NoFill ? "no fill" : "internal error";
            if (onAdFailedToLoad) onAdFailedToLoad(reason);
            return;
        }
        // The state is complete before the callback, so a handler may call Show directly from it.
        loaded_ = true;
        videoOutcome_ = outcome;
        if (onAdLoaded) onAdLoaded();
    });
}

void StandInRewardedVideoA::Show() {
    if (!loaded_ || playing_) {
        Log::Error(playing_ ? "ads A: a video is already playing" : "ads A: Show without a loaded video");
        return;
    }
    // One load pays for one show; the next video needs a new LoadAd.
    loaded_ = false;
    RewardedVideoOverlay* view =
        RewardedVideoOverlay::Play("Ad network A", StandInAds::kVideoSeconds, SkipAfter(videoOutcome_));
    if (!view) {
        // Nothing to play: the show still ends, as the network promises.
        AdNetworkPump::After(this, 0, [this] {
            if (onAdClosed) onAdClosed();
        });
        return;
    }
    playing_ = true;
    view_ = view;
    // Runs only when the countdown ends, so a skipped video reaches onAdClosed with no reward
    // before it.
    view->onWatched = [this] {
        if (onAdRewarded) onAdRewarded({"reward", 1});
    };
    view->onClosed = [this](bool) {
        // Cleared before the callback, so a handler that loads or shows again finds the network
        // idle.
        playing_ = false;
        view_.Reset();
        if (onAdClosed) onAdClosed();
    };
    if (onAdOpening) onAdOpening();
}

void StandInRewardedVideoA::CheckView() {
    // Playing with an empty handle means the overlay was destroyed without onClosed. Clearing
    // playing_ below makes this report once.
    if (!playing_ || view_) return;
    Log::Error("ads A: the video view went away before it closed");
    playing_ = false;
    if (onAdClosed) onAdClosed();
}

// ---- network B

StandInPlacementsB::~StandInPlacementsB() {
    AdNetworkPump::Cancel(this);
}

void StandInPlacementsB::Initialize(const std::string& gameId, bool testMode) {
    if (initialized_) return;
    // An empty id leaves initialized_ false: IsReady stays false, and a later call with an id can
    // still succeed.
    if (gameId.empty()) {
        Log::Error("ads B: no game id; the network stays off");
        return;
    }
    initialized_ = true;
    testMode_ = testMode;
    Log::Info("ads B: initialised (game " + MaskSecret(gameId) + (testMode ? ", test mode)" : ")"));
    Load(StandInAds::kLoadSecondsB);
}

void StandInPlacementsB::Load(float delay) {
    // Keeps at most one load timer waiting, whichever path asks for it.
    if (loading_) return;
    loading_ = true;
    AdNetworkPump::After(this, delay, [this] {
        // Must come before the retry below, or the nested Load would return at its guard and the
        // retries would stop.
        loading_ = false;
        ++loads_;
        // Read when the wait ends, so an outcome set during the wait counts for this load.
        const Outcome outcome = StandInAds::OutcomeOf('B');
        if (outcome == Outcome::NoFill) {
            Load(StandInAds::kRetrySeconds);
            return;
        }
        // A Failed outcome also becomes ready; it surfaces only in Show.
        ready_ = true;
        videoOutcome_ = outcome;
    });
}

// The placement is ignored because one cached video serves all of them.
bool StandInPlacementsB::IsReady(const std::string&) const {
    return initialized_ && ready_ && !playing_;
}

void StandInPlacementsB::Show(const std::string& placementId, std::function<void(AdShowResult)> onResult) {
    // Failures are reported from a later frame, so onResult never runs inside Show.
    auto failLater = [this](std::function<void(AdShowResult)> cb) {
        AdNetworkPump::After(this, 0, [cb] {
            if (cb) cb(AdShowResult::Failed);
        });
    };
    if (!IsReady(placementId)) {
        Log::Error("ads B: Show of a placement that is not ready");
        failLater(std::move(onResult));
        return;
    }
    ready_ = false;
    const Outcome outcome = videoOutcome_;
    if (outcome == Outcome::Failed) {
        Log::Info("ads B: the video could not play");
        failLater(std::move(onResult));
        Load(StandInAds::kLoadSecondsB);
        return;
    }
    RewardedVideoOverlay* view =
        RewardedVideoOverlay::Play("Ad network B", StandInAds::kVideoSeconds, SkipAfter(outcome));
    if (!view) {
        failLater(std::move(onResult));
        Load(StandInAds::kLoadSecondsB);
        return;
    }
    playing_ = true;
    view_ = view;
    onResult_ = std::move(onResult);
    view->onClosed = [this](bool watched) {
        playing_ = false;
        view_.Reset();
        // Moved out and cleared before the call, because the callback may start another show that
        // stores its own onResult_.
        auto cb = std::move(onResult_);
        onResult_ = nullptr;
        Load(StandInAds::kLoadSecondsB);
        if (cb) cb(watched ? AdShowResult::Finished : AdShowResult::Skipped);
    };
}

void StandInPlacementsB::CheckView() {
    if (!playing_ || view_) return;
    Log::Error("ads B: the video view went away before it closed");
    playing_ = false;
    auto cb = std::move(onResult_);
    onResult_ = nullptr;
    Load(StandInAds::kLoadSecondsB);
    // The result is Failed even if the countdown had already ended, since only onClosed carries
    // the watched flag.
    if (cb) cb(AdShowResult::Failed);
}

// The program's networks are these stand-ins; installed before the long-lived objects start.
[[maybe_unused]] static const bool gBootStep =
    Application::RegisterBootStep(35, "ad networks", [] { StandInAds::InstallIfMissing(); });

}  // namespace mower
