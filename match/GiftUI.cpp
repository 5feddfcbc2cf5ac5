// The end-of-match gift box.
#include "match/GiftUI.h"

#include "match/GameOver.h"
#include "match/PlayerControl.h"
#include "platform/camera.h"
#include "platform/prefs.h"
#include "platform/tween.h"
#include "progression/RankManager.h"
#include "progression/Var.h"
#include "services/ADS.h"

namespace mower {

// Plays the gift box through its closed, opened and closing stages. Start zooms the camera and
// runs the idle animation, whose first part leads to the decline link and the endless shake. A
// watched video comes back through the reward handler to OnClickOpenGift, which plays the opening
// and then has GameOver grant the bonus. Close shrinks what is on screen, slides the window out
// and restores the camera.
MOWER_REGISTER(GiftUI)

void GiftUI::Reflect(TypeBuilder<GiftUI>& t) {
    t.Field(MOWER_MEMBER(Roof))
        .Field(MOWER_MEMBER(rewardWindow))
        .Field(MOWER_MEMBER(RewardRank))
        .Field(MOWER_MEMBER(RewardSkin))
        .Field(MOWER_MEMBER(ps))
        .Field(MOWER_MEMBER(txtNo))
        .Field(MOWER_MEMBER(trReward))
        .Method("ShowGift", &GiftUI::ShowGift)
        .Method("OnClickOpenGift", &GiftUI::OnClickOpenGiftFromData)
        .Method("Close", &GiftUI::Close);
}

void GiftUI::Awake() {
    // Watched: open the box. Not watched: the dialog stays as it is, so the player may try again.
    ADS::SetRewardHandler(
        ADS::ModeAds::GFT, this, [this] { OnClickOpenGift(false); }, [this] { ShowGift(true); });
}

void GiftUI::OnDestroy() {
    // Both handlers registered in Awake capture `this`, so they must not outlive the dialog.
    ADS::RemoveRewardHandler(ADS::ModeAds::GFT, this);
}

void GiftUI::ShowGift(bool) {
    gameObject()->SetActive(true);
}

void GiftUI::Start() {
    if (Camera* cam = Camera::main()) cam->fieldOfView = kZoomFieldOfView;
    trReward = PanelChild("giftUI");
    if (GameObject* no = PanelChild("watch/btnNo")) txtNo = no->GetComponent<Text>();
    if (txtNo) txtNo->gameObject()->SetActive(false);
    // The panel is hidden by zero scale, not switched off; opening the box only has to scale it up
    // to 1.
    if (rewardWindow) rewardWindow->transform().SetLocalScale(glm::vec3(0.0f));
    Open();
    GameObject* box = trReward.Get();
    if (!box) return;
    mySequence = Tween::Sequence().SetOwner(this).SetEase(Ease::InFlash);
    // This first part lasts 1 + 1 + 0.5 = 2.5 s and runs once; its completion starts the wait for
    // the decline link and replaces it with the loop.
    mySequence.AppendInterval(1.0f)
        .Append(Tween::Scale(box, 1.5f, 1.0f).SetEase(Ease::Linear))
        .Append(Tween::Scale(box, 1.0f, 0.5f))
        .OnComplete([this, box] {
            StartCoroutine(ShowDecline());
            Tweens::Kill(box);
            mySequence = Tween::Sequence().SetOwner(this);
            // With -1 loops this never completes by itself, so both opening and closing kill
            // `mySequence`.
            mySequence.AppendInterval(1.0f)
                .Append(Tween::ShakeScale(box, 5.0f, 0.2f, 2, 90, true).SetEase(Ease::Linear))
                .SetLoops(-1);
        });
}

Coroutine GiftUI::ShowDecline() {
    co_await WaitForSeconds{3.0f};
    if (Text* no = txtNo.Get()) no->gameObject()->SetActive(true);
}

void GiftUI::OnClickOpenGift(bool isStart) {
    if (isStart) {
        PlayTrack(0);
        if (ADS::Instance) ADS::Instance->RewardNumb = ADS::ModeAds::GFT;
        WatchAD();
        return;
    }
    // `opened_` is set for good by the first reward, so a repeated callback cannot pay the bonus
    // again.
    if (opened_ || closing()) return;
    opened_ = true;
    // The decline link sits under "watch" too, so it stays unseen even if ShowDecline switches it
    // on later.
    if (GameObject* watch = PanelChild("watch")) watch->SetActive(false);
    mySequence.Kill();
    GameObject* box = trReward.Get();
    // Box and lid steps are added only if those objects exist, while the callback is always added:
    // the reward does not depend on the scene having both.
    Sequence s = Tween::Sequence().SetOwner(this);
    if (box) s.Append(Tween::ShakePosition(box, 3.0f, 100.0f, 100, 90, true, false).SetEase(Ease::Flash));
    if (GameObject* lid = Roof.Get()) s.Append(Tween::LocalMoveY(lid, -1200.0f, 0.5f).SetEase(Ease::Flash));
    s.AppendCallback([this] {
        if (ParticleSystem* burst = ps.Get()) burst->Play();
        if (Image* icon = RewardRank.Get(); icon && RankManager::Instance)
            icon->sprite = RankManager::Instance->RankImgAt(RankManager::CheckedRank());
        // The gift's skin is still to be won while its quest is open.
        if (GameObject* badge = RewardSkin.Get())
            badge->SetActive(!Prefs::HasKey("Quest_" + std::to_string(kQuest)));
        if (GameOver::Instance) GameOver::Instance->BonusGift();
        // The panel waits 2 s and grows for 1 s, so it is at full size 3 s after the burst, with
        // icon and badge already set.
        if (GameObject* panel = rewardWindow.Get())
            Tween::Scale(panel, 1.0f, 1.0f).SetDelay(2.0f).SetOwner(this);
        if (GameObject* lid = Roof.Get(); lid && lid->parent()) lid->parent()->SetActive(false);
    });
}

void GiftUI::Close() {
    if (!BeginClose()) return;
    StopPulses();
    mySequence.Kill();
    // Stops a new video from being requested while the dialog is shrinking.
    if (GameObject* watch = PanelChild("watch"))
        if (Button* b = watch->GetComponentInChildren<Button>()) b->interactable = false;
    Sequence s = Tween::Sequence().SetOwner(this).SetEase(Ease::InFlash);
    if (GameObject* panel = rewardWindow.Get())
        s.Append(Tween::Scale(panel, 0.0f, 1.0f).SetEase(Ease::Linear));
    // The box swells alongside the panel and vanishes after it: 1 s for the panel, then 0.75 s,
    // 1.75 s in all. Without a panel it takes 0.25 + 0.75 = 1 s.
    if (GameObject* box = trReward.Get())
        s.Join(Tween::Scale(box, 1.5f, 0.25f).SetEase(Ease::Linear)).Append(Tween::Scale(box, 0.0f, 0.75f));
    s.OnComplete([this] {
        SlideOut();
        // Back to the match view of the player's level.
        Camera* cam = Camera::main();
        GameObject* player = FindWithTag("Player");
        PlayerControl* pc = player ? player->GetComponent<PlayerControl>() : nullptr;
        // The level is clamped to the table: with 5 entries, level 7 uses entry 4 and a negative
        // level entry 0. The empty check above matters because size() - 1 would wrap round for an
        // empty table.
        if (cam && pc && !pc->cameraField.empty())
            cam->fieldOfView = pc->cameraField[std::min<std::size_t>(std::max(pc->scoreLevel, 0),
                                                                     pc->cameraField.size() - 1)];
    });
}

}  // namespace mower
