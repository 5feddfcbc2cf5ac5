// The match gift: its place, spin, arrow, pick-up and the trees it clears.
#include "match/GiftGame.h"

#include "match/Boost.h"
#include "match/GameMain.h"
#include "match/HelpArrow.h"
#include "match/objScore.h"
#include "platform/gameobject.h"
#include "platform/log.h"
#include "platform/random.h"
#include "services/AnalHelper.h"

namespace mower {

// Stands the gift at a randomly picked place, turns it in every fixed step and reacts to what
// enters its trigger. Start also makes the arrow that points at the gift; a mower's contact later
// clears that arrow's target and hands the gift to Boost's fly-away. Tree contacts are handled
// ahead of the match check, mower contacts behind it.
MOWER_REGISTER(GiftGame)

void GiftGame::Reflect(TypeBuilder<GiftGame>& t) {
    t.Field(MOWER_MEMBER(imgGift))
        .Field(MOWER_MEMBER(goArrow))
        .Field(MOWER_MEMBER(RespawnPlace))
        .Field(MOWER_MEMBER(_transform))
        .Field(MOWER_MEMBER(speed))
        .Field(MOWER_MEMBER(arrow));
}

void GiftGame::Start() {
    _transform = gameObject();
    if (RespawnPlace.empty()) {
        Log::Error("GiftGame: no places to stand on; it stays where the map put it");
    } else {
        const int i = Random::Range(0, static_cast<int>(RespawnPlace.size()) - 1);
        if (GameObject* place = RespawnPlace[static_cast<std::size_t>(i)].Get()) {
            // Parented first, because the height set next is measured in the place's own space.
            gameObject()->SetParent(place, false);
            transform().SetLocalPosition(glm::vec3(0.0f, kPlaceHeight, 0.0f));
        } else {
            Log::Error("GiftGame: place " + std::to_string(i) + " is gone; it stays where the map put it");
        }
    }
    arrow = Boost::MakeArrow(goArrow, gameObject(), imgGift);
}

void GiftGame::FixedUpdate() {
    // At the initial 3 degrees a full turn takes 120 steps; a pick-up swaps in the flight's speed.
    transform().Rotate(glm::vec3(0.0f, static_cast<float>(speed), 0.0f));
}

void GiftGame::OnTriggerEnter(Collider* other) {
    if (!other) return;
    if (other->CompareTag("obj")) {
        // No tree grows through the gift: this check runs before the match, as the map settles.
        objScore* tree = objScore::MowerOf<objScore>(other);
        if (tree && tree->type == objScore::TypeObj::Tree) tree->TakeOff();
        return;
    }
    const bool byPlayer = other->CompareTag("Player");
    if (!byPlayer && !other->CompareTag("enemy")) return;
    if (!GameMain::MatchRunning()) return;
    GameMain* main = GameMain::Instance.Get();
    if (byPlayer) {
        AnalHelper::SendEvent(AnalHelper::TypeEvent::EV_PUGFT, "", "", "");
        main->GiftOpen = true;
    }
    // Without a target, HelpArrow hides its pictures and switches itself off in its own fixed
    // step.
    if (HelpArrow* help = arrow.Get()) help->target = nullptr;
    speed = Boost::kFlySpeed;
    // The flight ends later, when the gift may already be destroyed, so the callback goes through
    // a Ref instead of using `this`.
    Boost::FlyAway(this, mySequence, [self = Ref<GiftGame>(this)] {
        if (GiftGame* g = self.Get()) g->gameObject()->SetActive(false);
    });
}

}  // namespace mower
