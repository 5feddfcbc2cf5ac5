// The national gift.
#include "match/GiftNationalUI.h"

#include "platform/app.h"
#include "platform/prefs.h"
#include "platform/tween.h"
#include "progression/QuestManager.h"
#include "services/ADS.h"

namespace mower {

// Runs the dialog that trades a rewarded video for a step of one language-dependent quest. Start
// picks the quest and its picture, and lets the decline link in after the opening pulse. The take
// button and the reward handler share OnClickTakeGift: the first call only requests the video, the
// second advances the quest and closes.
MOWER_REGISTER(GiftNationalUI)

void GiftNationalUI::Reflect(TypeBuilder<GiftNationalUI>& t) {
    t.Field(MOWER_MEMBER(trReward))
        .Field(MOWER_MEMBER(trLight))
        .Field(MOWER_MEMBER(txtNo))
        .Field(MOWER_MEMBER(Skin))
        .Field(MOWER_MEMBER(MoverImg))
        .Field(MOWER_MEMBER(quest_region))
        .Field(MOWER_MEMBER(angle))
        .Method("ShowGift", &GiftNationalUI::ShowGift)
        .Method("OnClickTakeGift", &GiftNationalUI::OnClickTakeGiftFromData)
        .Method("Close", &GiftNationalUI::Close);
}

int GiftNationalUI::QuestFor(const std::string& language) {
    if (language == "Polish") return 15;
    if (language == "Russian") return 18;
    return 17;
}

void GiftNationalUI::Awake() {
    // The handler captures a bare `this`, so OnDestroy has to remove it before the dialog is gone.
    ADS::SetRewardHandler(ADS::ModeAds::NATION_GIFT, this, [this] { OnClickTakeGift(false); });
}

void GiftNationalUI::OnDestroy() {
    ADS::RemoveRewardHandler(ADS::ModeAds::NATION_GIFT, this);
}

void GiftNationalUI::ShowGift(bool) {
    gameObject()->SetActive(true);
}

void GiftNationalUI::Start() {
    if (Text* no = txtNo.Get()) no->gameObject()->SetActive(false);
    Open();
    if (GameObject* picture = trReward.Get()) {
        pulses_ = Tween::Sequence().SetOwner(this).SetEase(Ease::InFlash);
        // Pause, growth and shrinking add up to 1 + 0.75 + 0.25 = 2 s, and ShowDecline waits 3 s
        // more, so with a picture the link appears about 5 s after opening.
        pulses_.AppendInterval(1.0f)
            .Append(Tween::Scale(picture, 1.2f, 0.75f))
            .Append(Tween::Scale(picture, 1.0f, 0.25f))
            .OnComplete([this] { StartCoroutine(ShowDecline()); });
    } else {
        // With no picture there is no pulse whose end could start the wait, so it starts at once.
        StartCoroutine(ShowDecline());
    }
    const std::string language = Application::systemLanguage();
    quest_region = QuestFor(language);
    // An index into Skin, separate from the quest number: Russian gives quest 18 but picture 3. If
    // Skin has only three entries, index 3 fails the size check below and the image keeps its
    // sprite.
    const std::size_t picture = language == "Polish" ? 1 : language == "Russian" ? 3 : 2;
    if (Image* mower = MoverImg.Get(); mower && picture < Skin.size()) mower->sprite = Skin[picture];
    // Shown once per installation, declined or not.
    Prefs::SetInt(kShownKey, 1);
}

Coroutine GiftNationalUI::ShowDecline() {
    co_await WaitForSeconds{3.0f};
    if (Text* no = txtNo.Get()) no->gameObject()->SetActive(true);
}

void GiftNationalUI::OnClickTakeGift(bool isStart) {
    if (isStart) {
        PlayTrack(0);
        // The reason is set before the video is requested, so that it is in place when the ad
        // runs.
        if (ADS::Instance) ADS::Instance->RewardNumb = ADS::ModeAds::NATION_GIFT;
        WatchAD();
        return;
    }
    // Granting ends in Close, so a repeated reward call stops here and cannot step the quest
    // twice.
    if (closing()) return;
    // The quest's target is 1: reached now, announced at the next menu's quest check.
    if (QuestManager* quests = QuestManager::Instance.Get()) quests->addToQuest(quest_region, 1);
    Close();
}

void GiftNationalUI::Update() {
    if (RectTransform* light = trLight.Get()) light->gameObject()->transform().Rotate({0.0f, 0.0f, angle});
}

void GiftNationalUI::Close() {
    // Only the call that begins the closing goes on; a second click does not restart the
    // shrinking.
    if (!BeginClose()) return;
    StopPulses();
    GameObject* picture = trReward.Get();
    if (!picture) {
        SlideOut();
        return;
    }
    Sequence s = Tween::Sequence().SetOwner(this).SetEase(Ease::InFlash);
    s.Append(Tween::Scale(picture, 1.2f, 0.25f))
        .Append(Tween::Scale(picture, 0.0f, 0.75f))
        .OnComplete([this] { SlideOut(); });
}

}  // namespace mower
