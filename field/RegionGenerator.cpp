// The region component around CutMask: the match-over gate, the first-cut renewal, and asking
// the MeshGenerator for rebuilds. The grid arithmetic and the result table live in CutMask.
#include "field/RegionGenerator.h"

#include "field/MeshGenerator.h"
#include "field/Stamp.h"
#include "field/match_link.h"
#include "platform/gameobject.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace mower {

MOWER_REGISTER(RegionGenerator)

void RegionGenerator::Reflect(TypeBuilder<RegionGenerator>& t) {
    t.Field(MOWER_MEMBER(scale))
        .Field(MOWER_MEMBER(width))
        .Field(MOWER_MEMBER(height))
        .Field(MOWER_MEMBER(meshGenerator))
        .Field(MOWER_MEMBER(offset))
        .Field(MOWER_MEMBER(firstStart))
        .Field(MOWER_MEMBER(to))
        .Field(MOWER_MEMBER(from))
        .Field(MOWER_MEMBER(num))
        .Field(MOWER_MEMBER(num2))
        .Field(MOWER_MEMBER(counter));
}

void RegionGenerator::Awake() {
    meshGenerator = GetComponent<MeshGenerator>();
    // A size from data that no phone could hold is a data mistake: such a region has no grass.
    const long long cells = static_cast<long long>(width) * static_cast<long long>(height);
    if (width < 0 || height < 0 || cells > kMaxCells) {
        Log::Error("RegionGenerator on " + gameObject()->Path() + ": size " + std::to_string(width) + " x " +
                   std::to_string(height) + " is out of range; the region has no grass");
        width = height = 0;
    }
    mask_ = std::make_unique<CutMask>(width, height, scale);
    offset = mask_->GetOffset();
    if (!meshGenerator)
        Log::Error("RegionGenerator on " + gameObject()->Path() + ": no MeshGenerator beside it");
}

void RegionGenerator::Start() {
    // A cut that came before this first frame already renewed the map; filling it again would
    // throw that cut away.
    if (!HasMap()) GenerateMap();
    // The mesh's storage now, with the field's, not when the region first comes into view.
    if (MeshGenerator* generator = meshGenerator.Get(); generator && mask_)
        generator->Prepare(mask_->width(), mask_->height(), scale);
}

void RegionGenerator::GenerateMap() {
    if (!mask_) return;
    mask_->GenerateMap();
    if (test) FillMapWithZeroes();
}

void RegionGenerator::FillMap() {
    if (mask_ && mask_->HasMap()) mask_->FillMap();
}

void RegionGenerator::FillMapWithZeroes() {
    if (mask_ && mask_->HasMap()) mask_->FillMapWithZeroes();
}

void RegionGenerator::PreGenerateMap() {
    firstStart = !firstStart;
    GenerateMap();
    RebuildMesh();
}

bool RegionGenerator::Cut(const glm::vec3& position, float radius, bool refresh) {
    if (!mask_) return false;  // not created yet: nothing to cut
    if (firstStart) PreGenerateMap();
    if (!MatchLink::CutsAllowed()) return false;

    const CutMask::Outcome outcome = mask_->Cut(position, transform().position(), radius, refresh);
    counter = outcome.counter;
    const CutMask::Scratch& s = mask_->scratch();
    to = s.to;
    from = s.from;
    num = s.num;
    num2 = s.num2;
    if (outcome.rebuildMesh) RebuildMesh();
    return outcome.result;
}

void RegionGenerator::CutStamps() {
    for (GameObject* root : SceneManager::RootObjects()) {
        for (Stamp* stamp : root->GetComponentsInChildren<Stamp>()) stamp->CutStamp(this);
    }
}

void RegionGenerator::OnBecameVisible() {
    // Shows what unseen bots cut meanwhile. Before the first frame there is no map to show.
    if (mask_ && mask_->HasMap()) RebuildMesh();
}

void RegionGenerator::RebuildMesh() {
    MeshGenerator* generator = meshGenerator.Get();
    if (!generator || !mask_) return;
    generator->GenerateMesh(mask_->map(), mask_->width(), mask_->height(), scale);
    ++rebuilds_;
}

std::span<const float> RegionGenerator::map() const {
    return mask_ ? mask_->map() : std::span<const float>{};
}

float RegionGenerator::Level(int x, int y) const {
    return mask_ ? mask_->Level(x, y) : 0.0f;
}

bool RegionGenerator::HasMap() const {
    return mask_ && mask_->HasMap();
}

}  // namespace mower
