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
    // Visibility of one object: visible while any of its renderers is. Only renderers whose
    // state flips touch their entry, so a pass over unchanged renderers writes nothing.
    struct Entry {
        GameObject* object;
        int seenRenderers = 0;  // of its renderers, those seen at the last pass
        bool visible = false;   // what its components were last told
        bool touched = false;   // in touched_ for this pass
        bool alive = true;
    };
    Entry& EntryFor(GameObject* go);
    std::size_t SlotOf(Renderer* r);
    void Touch(std::size_t slot, int change);
    static void Raise(GameObject* go, bool visible);

    std::vector<Renderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<Entry> entries_;  // in first-seen order, so callbacks run in a repeatable order
    std::unordered_map<GameObject*, std::size_t> entryIndex_;
    std::vector<std::size_t> touched_;  // entries whose count changed since the last pass

    // Mesh renderers whose box held for a few passes are filed by the box's centre in a coarse
    // grid over the ground; each pass sorts whole cells against the views by the box around
    // their members, so most settled renderers need no test of their own. A cell's box only
    // grows while it has members (a member that leaves still lies inside it).
    struct Cell {
        Bounds box;
        int members = 0;
        Frustum::Side side = Frustum::Side::Outside;
    };
    static constexpr float kCellSize = 16.0f;
    static constexpr int kGridSide = 64;  // cells along each ground axis, centred on the origin
    static constexpr std::uint8_t kSettlePasses = 4;
    void Settle(Renderer* r, const Bounds& box);
    void Unsettle(Renderer* r);
    void SortCells();
    std::vector<int> cellAt_;     // kGridSide^2 grid cells: index into cells_, -1 for none yet
    std::vector<Cell> cells_;     // in first-use order
    std::vector<int> liveCells_;  // cells with members, for the per-pass sort
    std::vector<Frustum> views_;  // this pass's camera volumes, kept for the next pass's storage
    std::size_t deadEntries_ = 0;
    Ref<Camera> main_;
};

}  // namespace mower
