// Contact rule of the scoring objects: the level check, the score, the kind's sound and the
// removal turn, for the player and for bots.
#include "match/objScore.h"

#include "match/Enemy.h"
#include "match/GameMain.h"
#include "match/PlayerControl.h"
#include "platform/gameobject.h"
#include "platform/tween.h"
#include "progression/QuestManager.h"

namespace mower {

MOWER_REGISTER(objScore)

const std::vector<std::string>& objScore::TypeObjNames() {
    static const std::vector<std::string> names{"Grass", "Tree", "Village", "Build",
                                                "Fence", "Bush", "NULL",    "Car"};
    return names;
}

void objScore::Reflect(TypeBuilder<objScore>& t) {
    t.Field(MOWER_MEMBER(objLevel)).Field(MOWER_MEMBER(type), TypeObjNames()).Field(MOWER_MEMBER(_transform));
}

void objScore::Awake() {
    _transform = gameObject();
}

void objScore::PlaySound(int track) {
    if (GameMain* main = GameMain::Instance.Get()) main->PlaySound(track);
}

void objScore::CountFlattened() {
    if (QuestManager* quests = QuestManager::Instance.Get()) quests->addToQuest(11, 1);
}

PlayerControl* objScore::FlattenedBy(Collider* other, BoxCollider* core) {
    if (!GameMain::MatchRunning() || !other || !other->CompareTag("Player")) return nullptr;
    if (core && !core->enabled()) return nullptr;  // flattened already
    PlayerControl* player = MowerOf<PlayerControl>(other);
    if (!player || player->scoreLevel < objLevel) return nullptr;
    PlaySound(kTrackHouse);
    CountFlattened();
    player->scoreAdd(objLevel);
    if (core) core->SetEnabled(false);
    gameObject()->SetTag("Untagged");  // what is left is no target for the bots
    return player;
}

void objScore::OnTriggerEnter(Collider* other) {
    if (!GameMain::MatchRunning() || type == TypeObj::Null || !other) return;
    if (other->CompareTag("Player")) {
        if (type == TypeObj::Build) return;  // buildings give way to bots only
        ScoreWithPlayer(MowerOf<PlayerControl>(other));
    } else if (other->CompareTag("enemy")) {
        ScoreWithBot(MowerOf<Enemy>(other));
    }
}

void objScore::ScoreWithPlayer(PlayerControl* player) {
    if (!player || player->scoreLevel < objLevel) return;
    player->scoreAdd(objLevel);
    switch (type) {
        case TypeObj::Fence:
        case TypeObj::Bush:
            PlaySound(kTrackFence);
            break;
        case TypeObj::Tree:
            PlaySound(kTrackTree);
            break;
        default:
            break;  // grass, village props and cars go quietly
    }
    Remove(player->transform().eulerAngles());
}

void objScore::ScoreWithBot(Enemy* bot) {
    if (!bot || !bot->isActiveAndEnabled() || bot->scoreLevel < objLevel) return;
    bot->scoreAdd(objLevel);
    Remove(bot->transform().eulerAngles());
}

void objScore::Remove(const glm::vec3& heading) {
    if (type == TypeObj::Grass) {
        TakeOff();
        return;
    }
    // A second contact during the turn starts another turn; the later one wins, both end it.
    Tween::Rotate(gameObject(), heading, kRemoveSeconds).OnComplete([self = Ref<objScore>(this)] {
        if (objScore* s = self.Get()) s->TakeOff();
    });
}

void objScore::TakeOff() {
    // Bots drop a target that is no longer tagged "obj"; a switched-off object left tagged would
    // keep any bot that chose it circling an empty spot.
    gameObject()->SetTag("Untagged");
    gameObject()->SetActive(false);
}

}  // namespace mower
