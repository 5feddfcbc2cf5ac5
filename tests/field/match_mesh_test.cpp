// The grass meshes of a real match: the autopilot plays the match scene headless for a while,
// and every region it mowed still draws exactly the triangles a plain scan of its map gives, with
// the box a pass over its vertices gives, after hundreds of rebuilds that kept most of their tiles.
#include <gtest/gtest.h>

#include <vector>

#include "app/autopilot.h"
#include "bench/baseline/mesh_builder_baseline.h"
#include "field/MeshGenerator.h"
#include "field/RegionGenerator.h"
#include "match/match_fixture.h"
#include "platform/gameobject.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "tests/field/sheet_compare.h"

namespace mower::test {
namespace {

class MatchMesh : public MatchTest {};

TEST_F(MatchMesh, MownRegionsDrawThePlainBuildOfTheirMaps) {
    Random::Seed(7);
    LoadMatch(false);
    ASSERT_TRUE(GameMain::Instance);
    Autopilot pilot(7);
    // The countdown, then half a minute of mowing.
    for (int frame = 0; frame < 60 * 40; ++frame) {
        pilot.Step();
        Frame();
    }
    pilot.Release();
    Frame();

    std::vector<RegionGenerator*> regions;
    for (GameObject* root : SceneManager::RootObjects())
        for (RegionGenerator* r : root->GetComponentsInChildren<RegionGenerator>()) regions.push_back(r);
    ASSERT_GT(regions.size(), 40u);
    int mown = 0, rebuilds = 0;
    MeshBuilderBaseline plain;
    for (RegionGenerator* r : regions) {
        auto* generator = r->GetComponent<MeshGenerator>();
        if (!generator || r->rebuildCount() < 2) continue;
        ++mown;
        rebuilds += r->rebuildCount();
        SCOPED_TRACE(r->gameObject()->name());
        // What the region drew last, and what it draws once it has taken every cut since.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) r->OnBecameVisible();
            const Mesh& mesh = *generator->mesh();
            ASSERT_EQ(r->GetComponent<MeshFilter>()->sharedMesh().get(), &mesh);
            if (pass == 1) {
                const GrassMeshData expected = plain.GenerateMesh(r->map(), r->width, r->height, r->scale);
                EXPECT_EQ(
                    SheetTriangles(mesh.vertices(), mesh.normals(), mesh.uv(), mesh.triangles()),
                    SheetTriangles(expected.vertices, expected.normals, expected.uvs, expected.triangles));
            }
            EXPECT_TRUE(EveryVertexUsed(mesh.vertices().size(), mesh.triangles()));
            const auto box = PassBox(mesh.vertices());
            EXPECT_TRUE(SameBitsVec3(mesh.bounds().min, box[0]) && SameBitsVec3(mesh.bounds().max, box[1]));
        }
    }
    // The autopilot mowed several regions, each many times over.
    EXPECT_GE(mown, 3);
    EXPECT_GT(rebuilds, 200);
}

}  // namespace
}  // namespace mower::test
