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

    // The visibility pass; runs after the game's LateUpdate and the other systems'. It looks
    // only at what changed since the last pass (moved, enabled, disabled, destroyed, a new or
    // edited mesh), at renderers that still move, and, when a camera moved, at the grid cells
    // whose place against the views may have changed. Settled renderers cost nothing.
    void UpdateVisibility();

    // What the visibility pass sees of `r` may have changed (enabled or disabled, activated or
    // deactivated): it is looked at in the next pass.
    void MarkChanged(Renderer* r);
    // A filter on `go` has a new mesh: its mesh renderers are looked at in the next pass.
    void MeshChanged(GameObject* go);

    // Checking: after every pass, compare each renderer's state with a recompute from scratch
    // (each enabled renderer's world box against the views) and count the renderers that
    // differ. For tests and debugging; it costs a full recompute per pass.
    void SetCheckEveryPass(bool on) { check_ = on; }
    std::uint64_t checkMismatches() const { return checkMismatches_; }
    // How many renderers the passes looked at, and how many passes walked every renderer.
    std::uint64_t renderersLookedAt() const { return lookedAtCount_; }
    std::uint64_t fullPasses() const { return fullPasses_; }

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
    // grid over the ground; when the views change, whole cells are sorted against them by the
    // box around their members, and only members of cells across a view's edge, or of cells
    // whose side changed, are looked at. A cell's box only grows while it has members (a member
    // that leaves still lies inside it).
    struct Cell {
        Bounds box;
        Renderer* first = nullptr;  // members, linked through Renderer::cellNext_
        int members = 0;
        Frustum::Side side = Frustum::Side::Outside;
        bool grown = false;  // its box grew since it was last sorted
        // With one view, the planes an Across cell reaches past: its members are tested
        // against those only.
        std::uint8_t across = 0x3f;
        // With one view, an Inside or Outside cell keeps its side while the views drift less
        // than `slack` from `slackAt` (see drift_); valid for `slackEpoch`.
        float slack = 0.0f;
        double slackAt = 0.0;
        std::uint32_t slackEpoch = 0;
    };
    static constexpr float kCellSize = 16.0f;
    static constexpr int kGridSide = 64;  // cells along each ground axis, centred on the origin
    static constexpr std::uint8_t kSettlePasses = 4;
    void Settle(Renderer* r, const Bounds& box);
    void Unsettle(Renderer* r);
    // Sorts the live cells (only the grown ones when the views held); cells whose renderers
    // must be looked at again go to `recheck`.
    void SortCells(bool viewsChanged);

    // The per-pass lists. A renderer's track says which one holds it: idle (seen by nobody and
    // unchanged: nothing per pass), moving (looked at every pass: not a mesh renderer, or a
    // box that has not held yet), settled (filed in a cell), watched (settled, with a mesh
    // of its own that may be edited in place: its mesh version is compared every pass).
    enum Track : std::uint8_t { kIdle, kMoving, kSettled, kWatched };
    void Look(Renderer* r);  // one renderer's visibility, as a full pass would find it
    void SetTrack(Renderer* r, Track t);
    void TakeMoves();      // the moved transforms' renderers become changed
    void TakeDestroyed();  // so do renderers marked for destruction since the last pass
    void DropFromLists(Renderer* r);
    void CheckAgainstFull();
    std::vector<Renderer*> moving_, watched_;
    std::vector<Renderer*> work_;     // this pass's renderers to look at (kept storage)
    std::vector<GameObject*> walk_;   // kept storage for walks down marked trees
    std::vector<Renderer*> changed_;  // to look at in the next pass
    std::vector<Renderer*> fresh_;    // registered since the last pass, for entry order
    std::vector<int> recheck_;        // cells whose members are looked at this pass
    std::vector<Frustum> lastViews_;
    // With one view: a bound on how far any point of a settled box may have moved against the
    // view's planes, summed over the passes. A new epoch drops every cell's kept slack.
    double drift_ = 0.0;
    std::uint32_t slackEpoch_ = 1;
    float cellsRadius_ = 0.0f;  // no point of a settled box lies further from the origin
    float slackTolerance_ = 0.0f;
    bool full_ = true;  // the next pass walks every renderer
    bool lastViewsEmpty_ = true;
    std::uint64_t seenNameWrites_ = 0, seenStringWrites_ = 0, seenSharedEdits_ = 0;
    std::uint32_t pass_ = 0;
    bool check_ = false;
    std::uint64_t checkMismatches_ = 0, lookedAtCount_ = 0, fullPasses_ = 0;
    std::vector<int> cellAt_;     // kGridSide^2 grid cells: index into cells_, -1 for none yet
    std::vector<Cell> cells_;     // in first-use order
    std::vector<int> liveCells_;  // cells with members, for the per-pass sort
    std::vector<Frustum> views_;  // this pass's camera volumes, kept for the next pass's storage
    std::size_t deadEntries_ = 0;
    Ref<Camera> main_;
};

}  // namespace mower
