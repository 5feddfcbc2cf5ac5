// The end-of-match gift: a closed box that shakes until the player watches a rewarded video
// (reason GFT); then it bursts open and hands out 20 rank points and a step of quest 16 through
// the results screen. The decline link shows after 3 s; it and the back key close the dialog.
// The match camera zooms in while the dialog is up and returns to the player's view after.
// Limits: a video that is not watched to the end leaves the dialog as it was. Main thread only.
#pragma once

#include "frontend/Window.h"
#include "platform/coroutine.h"
#include "platform/render.h"

namespace mower {

class GiftUI : public Window {
    MOWER_COMPONENT(GiftUI, Window)
public:
    Ref<GameObject> Roof;          // the box's lid (scene data)
    Ref<GameObject> rewardWindow;  // the reward panel shown once the box is open (scene data)
    Ref<Image> RewardRank;         // the rank icon on the reward panel (scene data)
    Ref<GameObject> RewardSkin;    // the skin badge on the reward panel (scene data)
    Ref<ParticleSystem> ps;        // the burst when the box opens (scene data)
    Ref<Text> txtNo;               // the decline link: panel child "watch/btnNo"
    Ref<GameObject> trReward;      // the box: panel child "giftUI"
    Sequence mySequence;           // the box's idle animation

    static constexpr float kZoomFieldOfView = 20.0f;
    static constexpr int kRankPoints = 20;
    static constexpr int kQuest = 16;

    static void Reflect(TypeBuilder<GiftUI>& t);

    // Activates the dialog (the argument is kept for callers; it changes nothing).
    void ShowGift(bool isShow);
    // true: the watch button asks for a video; false: the video was watched, open the box.
    void OnClickOpenGift(bool isStart);
    void OnClickOpenGiftFromData() { OnClickOpenGift(true); }
    void Close() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Coroutine ShowDecline();
    bool opened_ = false;
};

}  // namespace mower
