// The newbie-quest dialog.
#include "progression/InfoNewbieQuest.h"

#include "platform/prefs.h"
#include "platform/tween.h"
#include "progression/QuestManager.h"

namespace mower {

// Shows one quest's task and progress in a window with tweened parts. Start finds the panel's
// children and then calls Open, which builds the pulse sequence and fills the texts. Close swaps
// the pulses for a shrink sequence whose completion starts the slide-out.
MOWER_REGISTER(InfoNewbieQuest)

void InfoNewbieQuest::Reflect(TypeBuilder<InfoNewbieQuest>& t) {
    t.Field("trAccept", &InfoNewbieQuest::trAccept)
        .Field("trReward", &InfoNewbieQuest::trReward)
        .Field("trLight", &InfoNewbieQuest::trLight)
        .Field("txtTask", &InfoNewbieQuest::txtTask)
        .Field("txtProgress", &InfoNewbieQuest::txtProgress)
        .Field("angle", &InfoNewbieQuest::angle);
}

void InfoNewbieQuest::Start() {
    trLight = PanelChild("light");
    trAccept = PanelChild("accept");
    trReward = PanelChild("imgReward");
    GameObject* task = PanelChild("txtTask");
    GameObject* progress = PanelChild("txtProgress");
    txtTask = task ? task->GetComponent<Text>() : nullptr;
    txtProgress = progress ? progress->GetComponent<Text>() : nullptr;
    // Must come after the lookups: Open skips the tweens and texts whose references are still
    // empty.
    Open();
}

void InfoNewbieQuest::Open() {
    PlayTrack(2);
    Window::Open();
    pulses_ = Tween::Sequence().SetOwner(this).SetEase(Ease::InFlash);
    Sequence& s = pulses_;
    // With both parts present the steps add up to 0.75 + 0.9 + 0.9 = 2.55 seconds, the reward
    // pulsing before the accept button.
    s.AppendInterval(0.75f);
    if (trReward) s.Append(Tween::Scale(trReward, 1.2f, 0.75f)).Append(Tween::Scale(trReward, 1.0f, 0.15f));
    if (trAccept) s.Append(Tween::Scale(trAccept, 1.2f, 0.75f)).Append(Tween::Scale(trAccept, 1.0f, 0.15f));

    const int quest = QuestManager::kNewbieQuest;
    const int target = QuestManager::kTargets[quest];
    if (Text* task = txtTask.Get()) task->text = QuestManager::TaskText(quest);
    if (Text* progress = txtProgress.Get()) {
        // The manager's copy is the stored value, already checked; without one, the store.
        QuestManager* quests = QuestManager::Instance.Get();
        int done = quests ? quests->Progress(quest) : Prefs::GetInt("Progress_" + std::to_string(quest), 0);
        progress->text = std::to_string(done) + "/" + std::to_string(target);
    }
}

void InfoNewbieQuest::Close() {
    if (!BeginClose()) return;
    // The pulses scale the same objects as the sequence below, so they stop first or the two would
    // compete.
    StopPulses();
    PlayTrack(0);
    Sequence s = Tween::Sequence().SetOwner(this).SetEase(Ease::InFlash);
    if (trAccept) s.Append(Tween::Scale(trAccept, 1.2f, 0.15f)).Append(Tween::Scale(trAccept, 0.0f, 0.3f));
    if (trReward) s.Append(Tween::Scale(trReward, 1.2f, 0.15f)).Append(Tween::Scale(trReward, 0.0f, 0.3f));
    // The panel waits for the shrink: 0.45 seconds per part, 0.9 with both.
    s.OnComplete([this] { SlideOut(); });
}

void InfoNewbieQuest::Update() {
    // At 60 frames a second the default 0.5 turns the light 30 degrees a second.
    if (GameObject* light = trLight.Get()) light->transform().Rotate({0.0f, 0.0f, angle});
}

}  // namespace mower
