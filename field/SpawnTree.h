// A place on the map where a tree may grow at the start of a match: one in twenty do. The tree
// is a copy of a random entry of the catalogue's tree templates, made a child of the point; on
// the night map it takes the night material the match hands in (field/match_link.h).
// Limits: decides once, at its first frame. Without tree templates nothing grows (one log line
// per run, however many points there are); both draws are made all the same, so the random
// sequence does not depend on the catalogue.
#pragma once

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class SpawnTree : public Component {
    MOWER_COMPONENT(SpawnTree, Component)
public:
    int beTree = 0;                // the last draw, 0..99; 0..4 grows a tree
    bool _isNotSpawnTree = false;  // scene setting: this point never grows one

    static void Reflect(TypeBuilder<SpawnTree>& t);

    void Start() override;
    void BuildTree();

    // Draws of 0..kTreeChance-1 grow a tree.
    static constexpr int kTreeChance = 5;
};

}  // namespace mower
