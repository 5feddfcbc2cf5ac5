// The rank-up dialog.
#include "progression/RankUpDial.h"

#include "platform/tween.h"
#include "progression/QuestManager.h"
#include "progression/RankManager.h"
#include "progression/Var.h"

namespace mower {

// Fills the dialog from RankManager and runs its motion. Start resolves the child objects and then
// opens the window itself, since Open reads those refs. Every ref may be empty, and the step that
// needs it is then skipped. Update turns the light apart from the pulse sequence, so stopping the
// pulses leaves it turning.
MOWER_REGISTER(RankUpDial)

void RankUpDial::Reflect(TypeBuilder<RankUpDial>& t) {
    t.Field("trAccept", &RankUpDial::trAccept)
        .Field("trRank", &RankUpDial::trRank)
        .Field("trLight", &RankUpDial::trLight)
        .Field("imgRank", &RankUpDial::imgRank)
        .Field("angle", &RankUpDial::angle);
}

void RankUpDial::Start() {
    trAccept = PanelChild("accept");
    trRank = PanelChild("rank");
    trLight = PanelChild("light");
    imgRank = trRank ? trRank->GetComponent<Image>() : nullptr;
    Open();
}

void RankUpDial::Open() {
    if (Image* picture = imgRank.Get()) {
        int rank = RankManager::CheckedRank();
        if (RankManager* ranks = RankManager::Instance.Get()) picture->sprite = ranks->RankImgAt(rank);
    }
    PlayTrack(2);
    Window::Open();
    // Appended steps run one after another: a 1 s wait, 0.75 s up and 0.15 s down for the rank,
    // then the same for the button, 2.8 s in all.
    pulses_ = Tween::Sequence().SetOwner(this).SetEase(Ease::InFlash);
    Sequence& s = pulses_;
    s.AppendInterval(1.0f);
    if (trRank) s.Append(Tween::Scale(trRank, 1.2f, 0.75f)).Append(Tween::Scale(trRank, 1.0f, 0.15f));
    if (trAccept) s.Append(Tween::Scale(trAccept, 1.2f, 0.75f)).Append(Tween::Scale(trAccept, 1.0f, 0.15f));
}

void RankUpDial::Close() {
    if (!BeginClose()) return;
    // The pulses scale the same two objects that shrink below, so they stop first.
    StopPulses();
    PlayTrack(1);
    ShrinkAwayThenSlideOut({trAccept.Get(), trRank.Get()});
}

void RankUpDial::Update() {
    if (GameObject* light = trLight.Get()) light->transform().Rotate({0.0f, 0.0f, angle});
}

void RankUpDial::OnDestroy() {
    // Only a dialog the player closed hands on to the quests; one taken down with its scene
    // would open a quest dialog in a scene that is going away.
    if (!closing_) return;
    if (QuestManager* quests = QuestManager::Instance.Get()) quests->CheckQuest();
}

}  // namespace mower
