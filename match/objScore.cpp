// Contact rule of the scoring objects. The grass patch scores for the player and switches off
// at once; the other kinds wait for their removal animations (a later change), so their
// branches are empty on purpose.
#include "match/objScore.h"

#include "match/GameMain.h"
#include "match/PlayerControl.h"
#include "platform/gameobject.h"

namespace mower {

MOWER_REGISTER(objScore)

const std::vector<std::string>& objScore::TypeObjNames() {
    static const std::vector<std::string> names{"Grass", "Tree", "Village", "Build",
                                                "Fence", "Bush", "NULL",    "Car"};
    return names;
}

void objScore::Reflect(TypeBuilder<objScore>& t) {
    t.Field("objLevel", &objScore::objLevel)
        .Field("type", &objScore::type, TypeObjNames())
        .Field("_transform", &objScore::_transform);
}

void objScore::Awake() {
    _transform = gameObject();
}

bool objScore::MatchStopped() {
    GameMain* main = GameMain::Instance.Get();
    return !main || main->gameOverDO;
}

void objScore::OnTriggerEnter(Collider* other) {
    if (MatchStopped() || type == TypeObj::Null || !other) return;
    if (other->CompareTag("Player")) {
        if (type == TypeObj::Build) return;  // buildings give way to bots only
        ScoreWithPlayer(MowerOf<PlayerControl>(other));
    } else if (other->CompareTag("enemy")) {
        // Bots score here too (Enemy.scoreAdd(objLevel), then removal) once the bot behaviour exists.
    }
}

void objScore::ScoreWithPlayer(PlayerControl* player) {
    if (!player || player->scoreLevel < objLevel) return;
    switch (type) {
        case TypeObj::Grass:
            player->scoreAdd(objLevel);
            gameObject()->SetActive(false);  // a patch goes at once, without a sound
            break;
        case TypeObj::Tree:
        case TypeObj::Village:
        case TypeObj::Fence:
        case TypeObj::Bush:
        case TypeObj::Car:
        case TypeObj::Build:
        case TypeObj::Null:
            // Not yet: score, the kind's sound and the 0.5 s turn before switching off.
            break;
    }
}

}  // namespace mower
