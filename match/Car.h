// A parked car: a scoring object the player's mower flattens. On contact with a big enough player
// mower it crashes (track 3), counts for quest 11, scores, stops blocking (its solid box is
// switched off) and its parts (`rbChild`: the body with its wheels) jump with an upward impulse
// of 5 and fall back where they stood.
//
// Limits: only the player's mower flattens cars; bots bump into them. As with houses, the solid
// box (`coll`) sits on a child and a slightly larger trigger on the car hears the mower. `CarPath`
// is kept for the scene's sake; nothing drives along it. Once flattened (its box off) the car no
// longer reacts and is no target for bots.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "match/objScore.h"

namespace mower {

class Car : public objScore {
    MOWER_COMPONENT(Car, objScore)
public:
    Ref<BoxCollider> coll;                // its solid box
    std::vector<Ref<Rigidbody>> rbChild;  // its parts, at rest until the hit
    std::vector<glm::vec3> CarPath;       // waypoints; not used

    static constexpr float kJump = 5.0f;  // upward impulse per part

    static void Reflect(TypeBuilder<Car>& t);

    void OnTriggerEnter(Collider* other) override;
};

}  // namespace mower
