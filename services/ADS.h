// The game's one advertising controller. It lives from the first scene to the end of the run
// (it survives every scene load), and:
//  - starts both rewarded-video networks (platform/ads.h) with ids from the build settings;
//  - shows a rewarded video when a screen asks (ShowVideoAds, network A first, then B), tells
//    the player through the message bar when neither has one, and reports the funnel to
//    analytics B (new players only) and the grant to analytics A;
//  - routes the reward by `RewardNumb` to the handler registered for that reason, or the
//    not-rewarded outcome when the video was skipped or closed early;
//  - makes every scene change after the splash (Show), handing the name to
//    DontDestroy.LoadScene, which puts up the loading screen;
//  - starts the cross-promotion offer and counts the app start (Var::counterSession) at its
//    first frame.
//
// Reward handlers: the screens that ask for videos live in other folders and in scenes that
// come and go, so they register a handler per reason (SetRewardHandler) at Awake or Start and
// remove it in OnDestroy. A handler is held with a handle to its owner: once the owner is
// destroyed the handler is skipped, so a video finishing after its screen is gone changes
// nothing. One handler per reason; the last registration wins.
//
// One video at a time: while a video plays (from the show until its close or result) further
// ShowVideoAds calls are ignored with a log line, so two taps on a video button start one.
// All of it runs on the main thread; the networks deliver their events from the frame loop.
#pragma once

#include <functional>
#include <string>

#include "platform/ads.h"
#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class ADS : public Component {
    MOWER_COMPONENT(ADS, Component)
public:
    // The reason of a rewarded video; its name is also the analytics "placement".
    enum class ModeAds { CNT = 0, X2 = 1, GFT = 2, NATION_GIFT = 3, ADDL = 4, LVL = 5 };
    static const char* Name(ModeAds mode);

    static inline Ref<ADS> Instance;

    std::string ZentrixId;                    // the game's id in the cross-promotion network
    std::string NetworkBGameId;               // network B's game id
    std::string NetworkBPlacementIdRewarded;  // network B's rewarded placement
    std::string NetworkAAppId;                // network A's application id (stays "" unless testOn)
    std::string NetworkARewardedId;           // network A's rewarded-video unit id
    bool testOn = false;                      // test mode (scene data)
    bool isRewardedNetworkA = false;          // the video shown by network A granted its reward
    std::string nextScene = "Start";          // the scene of the last Show
    ModeAds RewardNumb = ModeAds::CNT;        // reason of the video asked for; set before ShowVideoAds

    static void Reflect(TypeBuilder<ADS>& t);

    // The scene change used after the splash: nextScene <- scene, then LoadScene().
    void Show(const std::string& _scene);
    // DontDestroy.Instance.LoadScene(nextScene); a log line when there is no DontDestroy.
    void LoadScene();
    // Shows a rewarded video for RewardNumb: network A when loaded, else network B when ready,
    // else the "no video" message. Ignored while a video is playing.
    void ShowVideoAds();
    // Grants the reward of RewardNumb (analytics A reports, then the registered handler).
    void RewardToUser();
    // Network B's result.
    void HandleShowResult(AdShowResult result);
    // Network A's events.
    void HandleRewardBasedVideoRewarded(const AdReward& reward);
    void HandleRewardBasedVideoClosed();
    // Network A has a video loaded or network B's rewarded placement is ready.
    bool isRewordedReady() const;
    // A video is playing (shown and not yet closed or resulted).
    bool videoPlaying() const { return videoPlaying_; }

    // Set-up steps of the first frame.
    void InitAds();
    void InitNetworkARewarded();
    void RequestNetworkARewarded();
    // A network A request with "npa" = the stored "PersonolizedAdsCheck.NonPersonKey" ("0" when
    // absent or not "0"/"1").
    AdRequest BuildNetworkARequest() const;

    // The personalisation check box registers itself with the call that makes it interactive
    // again; RequestForCheck then asks network A for a fresh video carrying the new "npa" choice
    // and calls `turnOnCheckBox` when that load ends, loaded or failed. The video loaded under the
    // old choice is dropped.
    void RegisterCheck(Component* box, std::function<void()> turnOnCheckBox);
    void RequestForCheck();

    // Reward routing (see the top of this file). `onReward` runs when a video of `reason` is
    // granted; `onNotRewarded` (may be empty) when it was skipped or closed before its reward.
    static void SetRewardHandler(ModeAds reason, Component* owner, std::function<void()> onReward,
                                 std::function<void()> onNotRewarded = {});
    // Removes the handler of `reason` when `owner` registered it (a later owner's stays).
    static void RemoveRewardHandler(ModeAds reason, const Component* owner);
    // Removes every handler `owner` registered (for an owner's OnDestroy).
    static void RemoveRewardHandlers(const Component* owner);
    // A live handler is registered for `reason`.
    static bool HasRewardHandler(ModeAds reason);

    // What the controller takes from the build configuration and the profile, which sit above
    // the services: the profile's side hands them in at start-up (progression/AdsLink.cpp), so
    // this folder never includes progression/.
    struct ConfigIds {
        std::string networkBGameId;    // General's network-B game id
        std::string rewardedTag;       // General.RewardedTag, network B's rewarded placement
        std::string networkARewarded;  // General.Rewarded, network A's rewarded-video unit
        std::string zentrixId;         // the Android record's cross-promotion id
    };
    struct Links {
        std::function<ConfigIds()> readConfig;  // at creation
        std::function<void()> countAppStart;    // at the first frame (counterSession + 1)
    };
    static void Link(Links links);
    // What it takes from the screens, which sit above the services too (frontend/AdsScreens.cpp):
    // a scene change through the loading screen, and the message bar's "no video" line. Each
    // says false when its object is not there.
    struct ScreenLinks {
        std::function<bool(const std::string& scene)> loadScene;
        std::function<bool()> showNoVideoMessage;
    };
    static void LinkScreens(ScreenLinks links);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The template the boot step copies with the other long-lived objects.
    static constexpr const char* kTemplate = "MowerArena/Prefabs/ADS";

private:
    void NotRewarded();
    void SendReportConnection(const char* event);
    void ShowNoVideoMessage();

    bool videoPlaying_ = false;
    bool checkPending_ = false;
    Ref<Component> check;  // the personalisation check box
    std::function<void()> turnOnCheckBox_;
};

}  // namespace mower
