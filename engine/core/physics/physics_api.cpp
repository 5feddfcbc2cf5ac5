// The game's entry points to physics queries and settings, forwarded to the physics world.
#include "engine/core/physics/physics_world.h"
#include "platform/physics.h"

namespace mower {

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      const RaycastFilter& filter) {
    return physics::PhysicsWorld::Get().Raycast(origin, direction, hit, maxDistance, filter);
}

glm::vec3 Physics::gravity() {
    return physics::PhysicsWorld::Get().gravity();
}
void Physics::SetGravity(const glm::vec3& g) {
    physics::PhysicsWorld::Get().SetGravity(g);
}
float Physics::cellSize() {
    return physics::PhysicsWorld::Get().cellSize();
}
void Physics::SetCellSize(float size) {
    physics::PhysicsWorld::Get().SetCellSize(size);
}

}  // namespace mower
