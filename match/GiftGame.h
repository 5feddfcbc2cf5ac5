// The match gift: a spinning box the map places at one of its candidate places. The player's
// mower picking it up reports the pick-up and sets the controller's `GiftOpen` (the results
// screen then offers the gift); a bot that gets there first takes it away. Either way it rises,
// shrinks and is gone in 1 s. A tree standing where the gift lands is switched off.
//
// Limits: the gift needs a kinematic body of its own so that it hears the (static) trees.
// Contacts with mowers count only while the match runs; nothing guards a second one during the
// fly-away, which restarts it (and a second player contact reports again). Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/tween.h"

namespace mower {

class HelpArrow;

class GiftGame : public Component {
    MOWER_COMPONENT(GiftGame, Component)
public:
    std::string imgGift;                        // the arrow's icon (a picture resource)
    TemplateRef goArrow;                        // the help-arrow template
    std::vector<Ref<GameObject>> RespawnPlace;  // scene value: where it may stand
    Ref<GameObject> _transform;
    int speed = 3;  // degrees per fixed step about the vertical
    Ref<HelpArrow> arrow;
    Sequence mySequence;  // the fly-away

    // Height above its place, world units.
    static constexpr float kPlaceHeight = 0.35f;

    static void Reflect(TypeBuilder<GiftGame>& t);

    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider* other) override;
};

}  // namespace mower
