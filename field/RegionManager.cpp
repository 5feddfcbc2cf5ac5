// The pointer's world point is the camera's ScreenToWorldPoint at depth 0, which for our
// perspective camera is the camera's own position; the window compares world X and world Y.
#include "field/RegionManager.h"

#include <algorithm>
#include <cmath>

#include "field/RegionGenerator.h"
#include "platform/camera.h"
#include "platform/gameobject.h"
#include "platform/input.h"
#include "platform/scene.h"

namespace mower {

MOWER_REGISTER(RegionManager)

void RegionManager::Reflect(TypeBuilder<RegionManager>& t) {
    t.Field(MOWER_MEMBER(_activeRegions))
        .Field(MOWER_MEMBER(_regions))
        .Field(MOWER_MEMBER(_detectionLimit))
        .Field(MOWER_MEMBER(_cam));
}

void RegionManager::SetRegions() {
    _cam = Camera::main();
    _regions.clear();
    for (GameObject* root : SceneManager::RootObjects())
        for (RegionGenerator* region : root->GetComponentsInChildren<RegionGenerator>())
            _regions.push_back(region);
}

void RegionManager::ResetRegions() {
    _activeRegions.clear();
    SetRegions();
}

void RegionManager::SetActiveRegions() {
    if (_regions.empty()) return;  // never filled: nothing to track
    for (const Ref<RegionGenerator>& ref : _regions) {
        RegionGenerator* region = ref.Get();
        if (!region) continue;  // destroyed since: counts as none
        auto it = std::find(_activeRegions.begin(), _activeRegions.end(), ref);
        if (CheckDistance(region)) {
            if (it == _activeRegions.end()) _activeRegions.push_back(ref);
        } else if (it != _activeRegions.end()) {
            _activeRegions.erase(it);
        }
    }
}

bool RegionManager::CheckDistance(RegionGenerator* region) const {
    Camera* cam = _cam.Get();
    if (!cam || !region) return false;
    const glm::vec2 pointer = Input::pointerPosition();
    const glm::vec3 point = cam->ScreenToWorldPoint(glm::vec3(pointer, 0.0f));
    const glm::vec3 at = region->transform().position();
    return std::abs(at.x - point.x) <= _detectionLimit.x && std::abs(at.y - point.y) <= _detectionLimit.y;
}

}  // namespace mower
