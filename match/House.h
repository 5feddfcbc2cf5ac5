// A village house: a scoring object the player's mower flattens. On contact with a big enough
// player mower it crashes (track 3), counts for quest 11, scores, stops blocking (its solid box
// is switched off), throws its parts (`rbChild`) outwards with an impulse of (±1, 1, ±1) × 3, and
// turns the pieces it leaves behind (`objChild`) into fences that anyone may mow up.
//
// Limits: only the player's mower flattens houses; bots bump into them. The engine pushes mowers
// out of static solids before it looks for contacts, so the solid box (`coll`) sits on a child
// and a slightly larger trigger on the house itself is what hears the mower. The parts start as
// kinematic bodies and the pieces as kind NULL in the template, so nothing of the house moves or
// scores before the hit. Once flattened (its box off) the house no longer reacts, and it drops
// the "obj" tag so that bots stop heading for what is left.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "match/objScore.h"

namespace mower {

class House : public objScore {
    MOWER_COMPONENT(House, objScore)
public:
    Ref<BoxCollider> coll;                // its solid box
    std::vector<Ref<Rigidbody>> rbChild;  // its parts, at rest until the hit
    std::vector<Ref<objScore>> objChild;  // the pieces it leaves behind
    glm::vec3 vec3{0.0f};                 // the last impulse given, for reference

    // The impulse per part: (x, 1, z) times this, x and z each -1 or 1.
    static constexpr float kImpulse = 3.0f;

    static void Reflect(TypeBuilder<House>& t);

    void OnTriggerEnter(Collider* other) override;

    // One of -1 and 1, uniformly: a draw from -1 to 1 repeated while it gives 0.
    static int DrawSide();
};

}  // namespace mower
