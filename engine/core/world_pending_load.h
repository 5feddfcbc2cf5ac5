// A requested scene load waiting for the end of the frame (shared by the world's scene code
// and its reset).
#pragma once

#include <memory>
#include <string>

#include "engine/core/scene_data.h"
#include "engine/core/world.h"

namespace mower {

struct World::PendingLoad {
    std::string name;
    std::shared_ptr<AsyncLoad> async;  // null for a direct load
    std::shared_ptr<const SceneData> data;
    int framesWaited = 0;
};

}  // namespace mower
