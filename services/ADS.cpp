// The advertising controller: rewarded videos over networks A and B, the reward routing, the
// funnel reports, the scene changes after the splash and the app-start count.
#include "services/ADS.h"

#include <array>

#include "platform/app.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "services/AnalHelper.h"
#include "services/BuildSettings.h"
#include "services/ZentrixAdsIcon.h"

namespace mower {

// Picks the network that plays a rewarded video and turns its end into a call to the handler
// registered for RewardNumb. ShowVideoAds takes network A when it has a video, then B, and
// otherwise shows the no-video message. A answers through the callbacks set in
// InitNetworkARewarded and B through the closure given to its Show; both lead to RewardToUser or
// NotRewarded. These read RewardNumb when the video ends, so it must be set before ShowVideoAds
// and stay the same until then. Handlers and links are static, so other code can register them
// before the controller exists.
MOWER_REGISTER(ADS)

namespace {

// The reason's enum value is the index into the handler table, so a new reason beyond the sixth
// needs this raised, or its handler is refused.
constexpr std::size_t kReasons = 6;

struct Handler {
    Ref<Component> owner;
    std::function<void()> onReward;
    std::function<void()> onNotRewarded;
};

std::array<Handler, kReasons>& Handlers() {
    static std::array<Handler, kReasons> handlers;
    return handlers;
}

// The links are empty functions until Link is called, so each use tests them first.
ADS::Links& TheLinks() {
    static ADS::Links links;
    return links;
}

ADS::ScreenLinks& TheScreens() {
    static ADS::ScreenLinks links;
    return links;
}

// Null stands for three cases: a reason outside the table, a slot never filled, and an owner since
// destroyed. A negative value also fails the range test, as the cast makes it very large.
Handler* HandlerFor(ADS::ModeAds reason) {
    auto index = static_cast<std::size_t>(reason);
    if (index >= kReasons) return nullptr;
    Handler& h = Handlers()[index];
    // A handler whose owner is gone (its scene was unloaded) must not run.
    if (!h.owner) return nullptr;
    return &h;
}

// Reports carry 1 for every kind of connection and 0 only for none.
int Connection() {
    return Application::internetReachability() == NetworkReachability::NotReachable ? 0 : 1;
}

}  // namespace

const char* ADS::Name(ModeAds mode) {
    switch (mode) {
        case ModeAds::CNT:
            return "CNT";
        case ModeAds::X2:
            return "X2";
        case ModeAds::GFT:
            return "GFT";
        case ModeAds::NATION_GIFT:
            return "NATION_GIFT";
        case ModeAds::ADDL:
            return "ADDL";
        case ModeAds::LVL:
            return "LVL";
    }
    return "CNT";
}

void ADS::Reflect(TypeBuilder<ADS>& t) {
    t.Field("ZentrixId", &ADS::ZentrixId)
        .Field("NetworkBGameId", &ADS::NetworkBGameId)
        .Field("NetworkBPlacementIdRewarded", &ADS::NetworkBPlacementIdRewarded)
        .Field("NetworkAAppId", &ADS::NetworkAAppId)
        .Field("NetworkARewardedId", &ADS::NetworkARewardedId)
        .Field("testOn", &ADS::testOn)
        .Field("isRewardedNetworkA", &ADS::isRewardedNetworkA)
        .Field("nextScene", &ADS::nextScene)
        .Field("RewardNumb", &ADS::RewardNumb, {"CNT", "X2", "GFT", "NATION_GIFT", "ADDL", "LVL"})
        .Field("videoPlaying_", &ADS::videoPlaying_)
        .Method("Show", &ADS::Show)
        .Method("ShowVideoAds", &ADS::ShowVideoAds);
}

void ADS::Awake() {
    // A duplicate leaves before it touches the ids or survives a scene load, so the first
    // controller stays the only one.
    if (!RegisterInstance(this)) {
        Log::Info("ADS: one is already live; the copy in " + gameObject()->Path() + " removes itself");
        Destroy(gameObject());
        return;
    }
    DontDestroyOnLoad(gameObject());

    // Link must have supplied readConfig before this object wakes; the ids are not read again
    // later.
    if (TheLinks().readConfig) {
        ConfigIds ids = TheLinks().readConfig();
        NetworkBGameId = ids.networkBGameId;
        NetworkBPlacementIdRewarded = ids.rewardedTag;
        NetworkARewardedId = ids.networkARewarded;
        ZentrixId = ids.zentrixId;
    } else {
        Log::Error("ADS: no build configuration linked; the ad ids stay empty");
    }
    // Network A's application id is not taken from the configuration.
    NetworkAAppId.clear();
    // Test mode replaces only network A's ids. Network B keeps its game id and is given testOn as
    // a flag in InitAds.
    if (testOn) {
        // The network's published test ids; they are settings like every other id.
        NetworkAAppId = BuildSettings::Get("networkA.testAppId");
        NetworkARewardedId = BuildSettings::Get("networkA.testRewardedId");
    }
}

void ADS::Start() {
    // A copy rejected in Awake must not set up the networks again or count a second app start.
    if (Instance.Get() != this) return;
    InitAds();
    InitNetworkARewarded();
    // The promotion icon's offer loads once per run; its routines live on this long-lived object.
    ZentrixAdsIcon::LoadAd(ZentrixId, this);
    if (TheLinks().countAppStart)
        TheLinks().countAppStart();
    else
        Log::Error("ADS: no profile linked; the app start is not counted");
}

void ADS::OnDestroy() {
    // Without this test, a duplicate removing itself would strip the live controller's callbacks.
    // Network B needs no clearing here, as its closure checks a Ref to the controller.
    if (Instance.Get() != this) return;
    if (IRewardedVideoA* a = AdNetworks::A()) {
        a->onAdLoaded = nullptr;
        a->onAdFailedToLoad = nullptr;
        a->onAdRewarded = nullptr;
        a->onAdClosed = nullptr;
    }
}

// ---- scene changes

void ADS::Show(const std::string& _scene) {
    nextScene = _scene;
    LoadScene();
}

void ADS::LoadScene() {
    // A missing link and a link that returns false are treated alike: the scene stays and the
    // error is logged.
    if (!TheScreens().loadScene || !TheScreens().loadScene(nextScene))
        Log::Error("ADS.LoadScene: no DontDestroy; " + nextScene + " is not loaded");
}

// ---- set-up

void ADS::InitAds() {
    // A missing network is logged and passed over, so the other one is still set up.
    if (IRewardedVideoA* a = AdNetworks::A())
        a->Initialize(NetworkAAppId);
    else
        Log::Error("ADS: no ad network A on this build");
    IPlacementAdsB* b = AdNetworks::B();
    if (!b)
        Log::Error("ADS: no ad network B on this build");
    else if (b->IsSupported() && !b->IsInitialized())
        b->Initialize(NetworkBGameId, testOn);
}

void ADS::InitNetworkARewarded() {
    IRewardedVideoA* a = AdNetworks::A();
    if (!a) return;
    // The network outlives scenes and could outlive this object: every handler checks that the
    // controller it belongs to is still the live one.
    Ref<ADS> self = this;
    a->onAdRewarded = [self](const AdReward& reward) {
        if (ADS* ads = self.Get()) ads->HandleRewardBasedVideoRewarded(reward);
    };
    a->onAdClosed = [self] {
        if (ADS* ads = self.Get()) ads->HandleRewardBasedVideoClosed();
    };
    // Shared by success and failure, so the check box gets its answer even when no video comes.
    // Ordinary loads pass through without effect, because only RequestForCheck sets checkPending_.
    auto loadEnded = [self] {
        ADS* ads = self.Get();
        if (!ads || !ads->checkPending_) return;
        ads->checkPending_ = false;
        if (ads->check && ads->turnOnCheckBox_) ads->turnOnCheckBox_();
    };
    a->onAdLoaded = loadEnded;
    a->onAdFailedToLoad = [loadEnded](const std::string& reason) {
        Log::Info("ADS: network A has no video (" + reason + ")");
        loadEnded();
    };
    // Requested only after the handlers are in place, so the first result cannot be missed.
    RequestNetworkARewarded();
}

// A missing preference reads as "0". A stored "1" is passed on as it is, while a value such as "2"
// is logged and sent as "0".
AdRequest ADS::BuildNetworkARequest() const {
    const std::string stored = Prefs::GetString("PersonolizedAdsCheck.NonPersonKey", "0");
    const bool valid = stored == "0" || stored == "1";
    if (!valid)
        Log::Error("ADS: stored PersonolizedAdsCheck.NonPersonKey \"" + stored +
                   "\" is neither 0 nor 1; asking for personalised ads (0)");
    AdRequest request;
    request.extras["npa"] = valid ? stored : std::string(1, '0');
    return request;
}

void ADS::RequestNetworkARewarded() {
    // Each request starts a new reward cycle, so anything that needs the flag from the last video
    // must read it before calling this.
    isRewardedNetworkA = false;
    if (IRewardedVideoA* a = AdNetworks::A()) a->LoadAd(BuildNetworkARequest(), NetworkARewardedId);
}

// There is one slot: a new box replaces the previous one together with its callback.
void ADS::RegisterCheck(Component* box, std::function<void()> turnOnCheckBox) {
    check = box;
    turnOnCheckBox_ = std::move(turnOnCheckBox);
}

void ADS::RequestForCheck() {
    // With no network A no load will ever end, so the box is answered at once.
    if (!AdNetworks::A()) {
        if (check && turnOnCheckBox_) turnOnCheckBox_();
        return;
    }
    // Set before the request, so that a network answering within the call would still be counted.
    checkPending_ = true;
    // A video loaded under the old choice must not play after the player changed it.
    RequestNetworkARewarded();
}

// Only asks; it starts no load. One ready network is enough.
bool ADS::isRewordedReady() const {
    IRewardedVideoA* a = AdNetworks::A();
    IPlacementAdsB* b = AdNetworks::B();
    return (a && a->IsLoaded()) || (b && b->IsReady(NetworkBPlacementIdRewarded));
}

// ---- showing

void ADS::SendReportConnection(const char* event) {
    AnalHelper::SendReportB(event, "connection", Connection());
}

void ADS::ShowVideoAds() {
    // One video at a time: the flag holds from the show until its closing or result handler runs.
    if (videoPlaying_) {
        Log::Info(std::string("ADS: a video is already playing; the request for ") + Name(RewardNumb) +
                  " is ignored");
        return;
    }
    const std::string placement = Name(RewardNumb);
    SendReportConnection("video_ads_available");
    AnalHelper::SendReportB("video_ads_available", "placement", placement);

    IRewardedVideoA* a = AdNetworks::A();
    if (a && a->IsLoaded()) {
        // Set before Show, because a network that ended the video inside the call would clear the
        // flag, and setting it afterwards would leave it on for good.
        videoPlaying_ = true;
        a->Show();
        return;
    }
    IPlacementAdsB* b = AdNetworks::B();
    const bool bReady = b && b->IsReady(NetworkBPlacementIdRewarded);
    // Network A had nothing to play, so it is asked again whether or not B fills in now; the video
    // is for a later request.
    RequestNetworkARewarded();
    if (bReady) {
        videoPlaying_ = true;
        Ref<ADS> self = this;
        b->Show(NetworkBPlacementIdRewarded, [self](AdShowResult result) {
            if (ADS* ads = self.Get()) ads->HandleShowResult(result);
        });
        AnalHelper::SendReportB("video_ads_available", "result", std::string("success"));
        AnalHelper::SendReportB("video_ads_started", "placement", placement);
        SendReportConnection("video_ads_started");
        return;
    }
    ShowNoVideoMessage();
    AnalHelper::SendReportB("video_ads_available", "result", std::string("not_available"));
}

void ADS::ShowNoVideoMessage() {
    // The message link may be absent or may return false when it could not show anything; the log
    // line covers both.
    if (!TheScreens().showNoVideoMessage || !TheScreens().showNoVideoMessage())
        Log::Info("ADS: no video on either network (no message bar to say so)");
}

void ADS::HandleShowResult(AdShowResult result) {
    // Cleared before the handlers run, so a reward handler may start another video.
    videoPlaying_ = false;
    SendReportConnection("video_ads_watch");
    AnalHelper::SendReportB("video_ads_watch", "placement", std::string(Name(RewardNumb)));
    std::string text;
    switch (result) {
        case AdShowResult::Skipped:
            NotRewarded();
            text = "obligatory: canceled";
            break;
        case AdShowResult::Finished:
            RewardToUser();
            text = "obligatory: watched";
            break;
        case AdShowResult::Failed:
            Log::Info("ADS: network B's video failed");
            // A failed video runs neither handler and leaves before the result report; the
            // connection and placement reports have already gone out.
            return;
    }
    AnalHelper::SendReportB("video_ads_watch", "result", text);
}

void ADS::HandleRewardBasedVideoRewarded(const AdReward&) {
    // Tells the closing handler, which comes next, that this video was rewarded.
    isRewardedNetworkA = true;
    RewardToUser();
}

void ADS::HandleRewardBasedVideoClosed() {
    videoPlaying_ = false;
    // Must precede the new request, which resets the flag. Watched: the flag is true and
    // NotRewarded is passed over. Skipped: it is still false from the last request, so the
    // fallback runs.
    if (!isRewardedNetworkA) NotRewarded();
    RequestNetworkARewarded();
}

void ADS::RewardToUser() {
    // The event goes out twice, once plain and once with the reason's name, even when no handler
    // takes the reward.
    AnalHelper::SendEvent(AnalHelper::TypeEvent::AD_REW);
    AnalHelper::SendEvent(AnalHelper::TypeEvent::AD_REW, Name(RewardNumb));
    Handler* h = HandlerFor(RewardNumb);
    if (!h) {
        // A missing handler for ADDL is passed over silently; the other reasons are logged.
        if (RewardNumb != ModeAds::ADDL)
            Log::Info(std::string("ADS: no screen takes the reward of ") + Name(RewardNumb) + " now");
        return;
    }
    // Copied first: the handler may change scenes or register another handler.
    std::function<void()> grant = h->onReward;
    if (grant) grant();
}

void ADS::NotRewarded() {
    Handler* h = HandlerFor(RewardNumb);
    if (!h) return;
    // Copied because the fallback may replace or remove its own handler, which would destroy the
    // function while it runs.
    std::function<void()> fallback = h->onNotRewarded;
    if (fallback) fallback();
}

// ---- reward handlers

void ADS::SetRewardHandler(ModeAds reason, Component* owner, std::function<void()> onReward,
                           std::function<void()> onNotRewarded) {
    auto index = static_cast<std::size_t>(reason);
    // A null owner is refused because HandlerFor would treat such a handler as one whose screen is
    // gone and never run it.
    if (index >= kReasons || !owner) {
        Log::Error("ADS.SetRewardHandler: bad reason or no owner");
        return;
    }
    // One handler per reason: the newest registration wins, whoever owned the slot before.
    Handlers()[index] = {owner, std::move(onReward), std::move(onNotRewarded)};
}

void ADS::RemoveRewardHandler(ModeAds reason, const Component* owner) {
    auto index = static_cast<std::size_t>(reason);
    if (index >= kReasons) return;
    Handler& h = Handlers()[index];
    // Only the current owner can clear the slot. If a second screen takes X2 before the first one
    // leaves, the first one's removal changes nothing.
    if (h.owner.Get() == owner) h = {};
}

// For an owner that may hold several reasons; slots held by others stay.
void ADS::RemoveRewardHandlers(const Component* owner) {
    for (Handler& h : Handlers())
        if (h.owner.Get() == owner) h = {};
}

bool ADS::HasRewardHandler(ModeAds reason) {
    return HandlerFor(reason) != nullptr;
}

// Replaces the whole set, so a link left empty in the argument is lost even if it was set before.
void ADS::Link(Links links) {
    TheLinks() = std::move(links);
}

// Screen links are looked up at each use, so they may be set or replaced after the controller has
// started.
void ADS::LinkScreens(ScreenLinks links) {
    TheScreens() = std::move(links);
}

// With the other long-lived objects, before the first scene: every scene change after the
// splash goes through this controller, so it must exist wherever the game starts.
[[maybe_unused]] static const bool gBootStep = Application::RegisterBootStep(45, "ads controller", [] {
    // With a controller already live, a second one would only remove itself in Awake.
    if (ADS::Instance) return;
    TemplateRef t = Resources::LoadTemplate(ADS::kTemplate);
    if (!Instantiate(t))
        Log::Error("boot: the ads controller could not be created from " + std::string(ADS::kTemplate));
});

}  // namespace mower
