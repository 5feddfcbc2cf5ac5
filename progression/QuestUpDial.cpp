// The quest-completed dialog.
#include "progression/QuestUpDial.h"

#include "platform/tween.h"
#include "progression/QuestManager.h"
#include "progression/Var.h"
#include "services/AnalHelper.h"

namespace mower {

// Shows one completed quest and hands over to the next when it goes away. Start finds the widgets
// and calls Open, which fills them, starts the pulses and sends the reports for new players.
// Accept closes the dialog with its own reports, and OnDestroy, reached after any kind of closing,
// asks QuestManager for the next quest. The closing state and the pulses belong to the Window
// base.
MOWER_REGISTER(QuestUpDial)

void QuestUpDial::Reflect(TypeBuilder<QuestUpDial>& t) {
    t.Field("trAccept", &QuestUpDial::trAccept)
        .Field("trRank", &QuestUpDial::trRank)
        .Field("trLight", &QuestUpDial::trLight)
        .Field("imgRank", &QuestUpDial::imgRank)
        .Field("txtComplete", &QuestUpDial::txtComplete)
        .Field("angle", &QuestUpDial::angle)
        .Field("Skin", &QuestUpDial::Skin)
        .Field("shownQuest", &QuestUpDial::shownQuest)
        .Method("Accept", &QuestUpDial::Accept);
}

// The lookups must come before Open, which uses these references for the pulses, the picture and
// the text.
void QuestUpDial::Start() {
    trAccept = PanelChild("accept");
    trRank = PanelChild("rank");
    trLight = PanelChild("light");
    GameObject* text = PanelChild("txtComplete");
    txtComplete = text ? text->GetComponent<Text>() : nullptr;
    imgRank = trRank ? trRank->GetComponent<Image>() : nullptr;
    Open();
}

void QuestUpDial::Open() {
    PlayTrack(2);
    Window::Open();
    pulses_ = Tween::Sequence().SetOwner(this).SetEase(Ease::InFlash);
    // A reference, not a copy, so the steps are appended to the sequence held in pulses_. With
    // both parts present it waits 1 second, then pulses each for 0.9 seconds, ending at 2.8.
    Sequence& s = pulses_;
    s.AppendInterval(1.0f);
    if (trRank) s.Append(Tween::Scale(trRank, 1.2f, 0.75f)).Append(Tween::Scale(trRank, 1.0f, 0.15f));
    if (trAccept) s.Append(Tween::Scale(trAccept, 1.2f, 0.75f)).Append(Tween::Scale(trAccept, 1.0f, 0.15f));

    QuestManager* quests = QuestManager::Instance.Get();
    // CheckQuest normally sets the number right after creating the dialog. It is kept per dialog
    // because OpenMover changes with the next one.
    if (shownQuest < 0) shownQuest = quests ? quests->OpenMover : 0;
    int q = shownQuest;
    if (Image* picture = imgRank.Get(); picture && q >= 0 && q < static_cast<int>(Skin.size()))
        picture->sprite = Skin[q];
    if (Text* text = txtComplete.Get()) text->text = QuestManager::TaskText(q);
    if (Var::newPlayer == 1) {
        AnalHelper::SendReportB("skin_unlock", "skin_name", EventParam(q));
        AnalHelper::SendReportB("skin_unlock", "unlock_type", EventParam(std::string("specific_ads")));
    }
    if (q == QuestManager::kNewbieQuest) {
        // The menu's newbie-quest entry is the parent of its progress label.
        GameObject* label = peers::ObjectField(peers::LiveInstance("StartMain"), "txtNewbieQuest");
        if (label && label->parent()) label->parent()->SetActive(false);
    }
}

// When BeginClose refuses, nothing is reported or animated a second time. The pulses stop before
// the shrink because both drive the scale of the same two objects.
void QuestUpDial::Accept() {
    if (!BeginClose()) return;
    StopPulses();
    const std::string id = "ID_" + std::to_string(shownQuest);
    AnalHelper::SendEvent(AnalHelper::TypeEvent::EV_OPN, id, "", "");
    AnalHelper::SendEvent(AnalHelper::TypeEvent::EV_OPN, id,
                          "SES_" + std::to_string(Var::counterSession.get()), "");
    PlayTrack(1);
    ShrinkAwayThenSlideOut({trAccept.Get(), trRank.Get()});
}

void QuestUpDial::Update() {
    // The step is per frame: the default 0.5 at 60 frames a second turns the light 30 degrees a
    // second.
    if (GameObject* light = trLight.Get()) light->transform().Rotate({0.0f, 0.0f, angle});
}

void QuestUpDial::OnDestroy() {
    if (!closing_) return;  // taken down with its scene: nothing to chain
    QuestManager* quests = QuestManager::Instance.Get();
    // When another dialog opened, its own OnDestroy carries the chain on, so the shop refreshes
    // once after the last dialog instead of after each.
    if (quests && quests->CheckQuest()) return;
    peers::Call(peers::LiveInstance("SkinsMain"), "OpenAll");
}

}  // namespace mower
