// A scene-authoring cut: a circle of `radius` world units at the stamp's position that a region
// applies to itself when asked (RegionGenerator::CutStamps). Nothing in a match uses it.
#pragma once

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class RegionGenerator;

class Stamp : public Component {
    MOWER_COMPONENT(Stamp, Component)
public:
    float radius = 1.0f;

    static void Reflect(TypeBuilder<Stamp>& t);

    // Cuts `region` here without a redraw; the result is of no use to anyone.
    void CutStamp(RegionGenerator* region);
};

}  // namespace mower
