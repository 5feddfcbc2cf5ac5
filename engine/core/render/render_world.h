// The engine's side of rendering: every live renderer, camera and light, for a backend to draw,
// and the visibility pass that drives OnBecameVisible / OnBecameInvisible. The game never calls
// this; components join and leave it themselves.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/core/render/frustum.h"
#include "engine/core/system.h"
#include "platform/camera.h"
#include "platform/render.h"

namespace mower {

class RenderWorld final : public ISystem {
public:
    static RenderWorld& Get();

    // Renderers that have been created (enabled or not, active or not), in a stable order.
    const std::vector<Renderer*>& renderers() const { return renderers_; }
    // Active, enabled cameras and lights, in the order they were enabled.
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    Camera* MainCamera();

    void AddRenderer(Renderer* r);
    void AddCamera(Camera* c);
    void RemoveCamera(Camera* c);
    void AddLight(Light* l);
    void RemoveLight(Light* l);

    // The visibility pass; runs after the game's LateUpdate and the other systems'.
    void UpdateVisibility();

    int Order() const override { return 1000; }
    void LateUpdate() override { UpdateVisibility(); }
    void OnComponentDestroyed(Component* c) override;
    void OnObjectDestroyed(GameObject* go) override;
    void Reset() override;

private:
    RenderWorld() = default;
    // Visibility of one object: visible while any of its renderers is.
    struct Entry {
        GameObject* object;
        bool visible = false;
        bool now = false;
        bool alive = true;
    };
    Entry& EntryFor(GameObject* go);
    static void Raise(GameObject* go, bool visible);

    std::vector<Renderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<Entry> entries_;  // in first-seen order, so callbacks run in a repeatable order
    std::unordered_map<GameObject*, std::size_t> entryIndex_;
    std::vector<Frustum> views_;  // this pass's camera volumes, kept for the next pass's storage
    std::size_t deadEntries_ = 0;
    Ref<Camera> main_;
};

}  // namespace mower
