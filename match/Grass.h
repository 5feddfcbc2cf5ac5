// The scoring object that carries a grass region (kind Grass): it keeps each mower's cut list,
// the regions a mower is inside, from its trigger's contacts, and gives the region its first cut
// (and so its first mesh) when the camera's activation capsule "OnOffMesh" reaches it.
// Limits: with any kind other than Grass it does nothing. Not gated by the match state: the cut
// lists must be right before the countdown ends, and the region refuses cuts itself meanwhile.
#pragma once

#include "match/objScore.h"

namespace mower {

class RegionGenerator;

class Grass : public objScore {
    MOWER_COMPONENT(Grass, objScore)
public:
    Ref<RegionGenerator> grassZone;  // the region on the same object, bound at the first frame

    // Radius of the readying cut the activation capsule asks for, in world units.
    static constexpr float kActivationRadius = 0.25f;

    static void Reflect(TypeBuilder<Grass>& t);

    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

private:
    RegionGenerator* Zone();
};

}  // namespace mower
