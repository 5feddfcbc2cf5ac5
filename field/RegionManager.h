// Tracks which grass regions lie near the world point under the pointer, in a window of
// `_detectionLimit` (half-width along world X, half-height along world Y) around it.
// Limits: nothing in a match calls SetRegions, so the list of regions stays empty and the fixed
// step does nothing; nothing reads `_activeRegions`. Kept for scene tools and debugging.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class Camera;
class RegionGenerator;

class RegionManager : public Component {
    MOWER_COMPONENT(RegionManager, Component)
public:
    std::vector<Ref<RegionGenerator>> _activeRegions;
    std::vector<Ref<RegionGenerator>> _regions;
    glm::vec2 _detectionLimit{0.0f};  // world units
    Ref<Camera> _cam;

    static void Reflect(TypeBuilder<RegionManager>& t);

    // Binds the main camera and every active region of the loaded scenes.
    void SetRegions();
    void ResetRegions();
    void SetActiveRegions();
    bool CheckDistance(RegionGenerator* region) const;

    void FixedUpdate() override { SetActiveRegions(); }
};

}  // namespace mower
