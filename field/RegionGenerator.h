// One rectangular patch of the match's grass: the grid of grass levels that mowers cut round
// holes into, and the owner of the region's mesh rebuilds (through its MeshGenerator).
//
// Life: the map is allocated full at the first frame; the first Cut (whoever makes it) renews it
// and builds the first mesh; refreshing cuts that lower three or more cells rebuild the mesh and
// count as a score; becoming visible to a camera rebuilds it from whatever the map holds then.
// While the match handed in says it is not running (field/match_link.h), cuts change nothing.
// Limits: the region is placed at unit scale and turned so its local X runs along world X and its
// local Y along world Z (rotation (90, 0, 0)); Cut ignores the rotation. Sizes are read once, at
// creation; the map is never resized; a size past kMaxCells is refused (no grass, a log line).
#pragma once

#include <memory>
#include <span>

#include <glm/glm.hpp>

#include "field/cut_mask.h"
#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class MeshGenerator;

class RegionGenerator : public Component {
    MOWER_COMPONENT(RegionGenerator, Component)
public:
    float scale = 1.0f;  // world units per cell; also the mesh's square size
    int width = 0;       // cells along world X
    int height = 0;      // cells along world Z
    Ref<MeshGenerator> meshGenerator;
    glm::vec3 offset{0.0f};  // from cell (0, 0) to the region's position (X and Z count)
    bool firstStart = true;  // until the first cut renews the map
    // The last values Cut compared, for the debugger; nothing reads them.
    glm::vec3 to{0.0f};
    glm::vec2 from{0.0f};
    float num = 0.0f;
    float num2 = 0.0f;
    int counter = 0;  // cells lowered by the most recent cut

    // The largest grid a region may have (a field region is a few thousand cells).
    static constexpr long long kMaxCells = 1 << 20;

    static void Reflect(TypeBuilder<RegionGenerator>& t);

    void Awake() override;
    void Start() override;
    void OnBecameVisible() override;

    void GenerateMap();
    void FillMap();
    void FillMapWithZeroes();
    // Renews the map full and builds the first mesh; run by the first cut.
    void PreGenerateMap();
    glm::vec3 GetOffset() const { return offset; }

    // Lowers the cells within `radius` world units of `position`. With `refresh`, true when three
    // or more cells were lowered (and the mesh was rebuilt); without, true when fewer were.
    // False, with nothing changed, while the match is not running.
    bool Cut(const glm::vec3& position, float radius, bool refresh);
    // Applies every Stamp of the loaded scenes to this region (an authoring aid; no match flow).
    void CutStamps();

    // The grass levels, levels[x * height + y]; empty until the first frame.
    std::span<const float> map() const;
    float Level(int x, int y) const;
    bool HasMap() const;
    // Rebuilds of the mesh so far (first cut, refreshing cuts, visibility).
    int rebuildCount() const { return rebuilds_; }

private:
    void RebuildMesh();

    // Always false: the debugging start with no grass is not reachable from data.
    bool test = false;
    std::unique_ptr<CutMask> mask_;
    int rebuilds_ = 0;
};

}  // namespace mower
