// Grass regions in real scenes, built from the game's own region and map templates: the first
// cut, the result table through real cuts, the round hole in the mesh, the match-over gate, the
// rebuild on becoming visible, the cut lists kept by the grass object for the real player mower,
// the activation capsule, the region manager, the tree spawn points and the four map variants.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/baseline/mesh_builder_baseline.h"
#include "core/engine_fixture.h"
#include "field/MeshGenerator.h"
#include "field/RegionGenerator.h"
#include "field/RegionManager.h"
#include "field/SpawnTree.h"
#include "match/GameMain.h"
#include "match/Grass.h"
#include "match/PlayerControl.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/render.h"
#include "progression/Var.h"
#include "tests/field/sheet_compare.h"

namespace mower {
namespace {

constexpr const char* kRegion = "MowerArena/Prefabs/Field/GrassRegion";
constexpr float kCell = 0.25f;
constexpr int kCells = 43;

std::string RegionNode(const std::string& name, float x, float z) {
    return R"({"template": "MowerArena/Prefabs/Field/GrassRegion", "name": ")" + name +
           R"(", "position": [)" + std::to_string(x) + ", 0.03, " + std::to_string(z) + "]}";
}

// A camera tagged MainCamera looking straight down from `height` over (x, z), with the
// activation capsule under it when `capsule` is set. A switched-off camera sees nothing, so no
// region is rebuilt for becoming visible.
std::string CameraNode(float x, float height, float z, bool capsule, bool seeing = true) {
    std::string node = R"({"name": "Main Camera", "tag": "MainCamera", "position": [)" + std::to_string(x) +
                       ", " + std::to_string(height) + ", " + std::to_string(z) +
                       R"(], "rotation": [90, 0, 0], "components": [{"type": "Camera", "enabled": )" +
                       (seeing ? "true" : "false") + "}]";
    if (capsule)
        node += R"(, "children": [{"name": "OnOffMesh", "tag": "OnOffMesh", "components": [
            {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
            {"type": "CapsuleCollider", "isTrigger": true, "radius": 1.5, "height": 8, "center": [0, 0.8, 0]}]}])";
    return node + "}";
}

class FieldTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The real templates, models and materials, so the tests see what the game ships.
        namespace fs = std::filesystem;
        const fs::path real = fs::path(MOWER_SOURCE_DIR) / "resources";
        for (const char* folder : {"MowerArena/Prefabs", "models", "materials"}) {
            std::error_code ec;
            fs::create_directories(dir_ / folder, ec);
            fs::copy(real / folder, dir_ / folder, fs::copy_options::recursive, ec);
            ASSERT_FALSE(ec) << folder << ": " << ec.message();
        }
        Resources::ClearCache();
        Material::ClearCache();
        savedPrefabs_ = Var::MainPrefabs;
        savedPlayer_ = Var::goPlayer;
        Var::MainPrefabs.reset();
        Var::goPlayer = {};
    }
    void TearDown() override {
        Var::MainPrefabs = savedPrefabs_;
        Var::goPlayer = savedPlayer_;
        EngineTest::TearDown();
    }

    void LoadRoots(const std::string& roots) {
        WriteScene("Field", R"({"roots": [)" + roots + "]}");
        LoadNow("Field");
    }
    static RegionGenerator* Region(const std::string& path) {
        GameObject* go = FindByPath(path);
        return go ? go->GetComponent<RegionGenerator>() : nullptr;
    }
    // World point of cell (x, y) of a region (fractions allowed).
    static glm::vec3 CellWorld(RegionGenerator* r, float x, float y) {
        const glm::vec3 at = r->transform().position();
        return {at.x - r->offset.x + kCell * x, 0.0f, at.z - r->offset.z + kCell * y};
    }
    // The first cut of a region, far from it: renews the map and builds the first mesh.
    static void Ready(RegionGenerator* r) { r->Cut({1000.0f, 0.0f, 1000.0f}, 1.0f, true); }
    static double MeshArea(const Mesh& m) {
        double area = 0;
        const auto& v = m.vertices();
        const auto& t = m.triangles();
        for (std::size_t i = 0; i + 2 < t.size(); i += 3)
            area += 0.5 * glm::length(glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]));
        return area;
    }

    std::shared_ptr<const PrefabManager> savedPrefabs_;
    TemplateRef savedPlayer_;
};

TEST_F(FieldTest, FirstCutRenewsTheMapAndBuildsTheFirstMesh) {
    LoadRoots(RegionNode("Region", 5, 5));
    RegionGenerator* r = Region("Region");
    ASSERT_NE(r, nullptr);
    auto* gen = r->GetComponent<MeshGenerator>();
    auto* filter = r->GetComponent<MeshFilter>();
    ASSERT_TRUE(r->HasMap());
    EXPECT_EQ(r->map().size(), std::size_t(kCells * kCells));
    EXPECT_EQ(r->Level(0, 20), 0.0f);
    EXPECT_EQ(r->Level(20, 20), 1.0f);
    EXPECT_TRUE(r->firstStart);
    EXPECT_EQ(r->meshGenerator.Get(), gen);
    EXPECT_EQ(r->offset, glm::vec3(kCell * (kCells - 1) / 2.0f, -kCell, kCell * (kCells - 1) / 2.0f));
    // Until then the region draws the full-sheet stand-in, so cameras see it at its real size;
    // its own mesh is ready but not drawn yet.
    ASSERT_NE(gen->mesh(), nullptr);
    EXPECT_NE(filter->sharedMesh(), gen->mesh());
    EXPECT_EQ(gen->rebuildCount(), 0);
    ASSERT_NE(filter->sharedMesh(), nullptr);
    EXPECT_GT(filter->sharedMesh()->bounds().size().x, 10.0f);

    // A first cut that lowers nothing still builds the mesh; the one-shot height is applied.
    EXPECT_FALSE(r->Cut({1000.0f, 0.0f, 1000.0f}, 1.0f, true));
    EXPECT_FALSE(r->firstStart);
    EXPECT_EQ(r->counter, 0);
    EXPECT_EQ(r->rebuildCount(), 1);
    ASSERT_NE(gen->mesh(), nullptr);
    EXPECT_EQ(filter->sharedMesh(), gen->mesh());
    EXPECT_FALSE(gen->mesh()->vertices().empty());
    EXPECT_FALSE(gen->overrideCoordes);
    EXPECT_FLOAT_EQ(r->transform().localPosition().y, gen->hightY);
    // A full region is one sheet, 0.7 of a cell in from the zero border on every side.
    const Bounds b = gen->mesh()->bounds();
    EXPECT_NEAR(b.size().x, (kCells - 1 - 1.4f) * kCell, 1e-4f);
    EXPECT_NEAR(b.size().y, (kCells - 1 - 1.4f) * kCell, 1e-4f);
}

// Every rebuild along a mower's path lands in the region's one engine mesh exactly as the plain
// builder makes it (normals as the winding gives them), and every rebuild after the first reuses
// the one set of storage the region's lists live in.
TEST_F(FieldTest, RebuildsHandTheBuiltListsToTheMeshWithoutNewStorage) {
    LoadRoots(RegionNode("Region", 0, 0));
    RegionGenerator* r = Region("Region");
    ASSERT_NE(r, nullptr);
    auto* gen = r->GetComponent<MeshGenerator>();
    Ready(r);
    const std::shared_ptr<Mesh> mesh = gen->mesh();
    ASSERT_NE(mesh, nullptr);
    MeshBuilderBaseline plain;
    std::set<const void*> storage;
    std::uint64_t version = mesh->version();
    for (int i = 0; i < 120; ++i) {
        const float t = float(i) * 0.09f;
        const int rebuilds = r->rebuildCount();
        r->Cut({4.5f * std::sin(t * 1.3f), 0.0f, -5.0f + t}, 0.75f + 0.25f * float(i % 5), true);
        storage.insert(mesh->vertices().data());
        storage.insert(mesh->triangles().data());
        storage.insert(mesh->normals().data());
        storage.insert(mesh->uv().data());
        if (r->rebuildCount() == rebuilds) continue;  // one or two cells lowered: drawn later
        // Each rebuild redoes the tiles round the cut and keeps the rest: still the same triangles,
        // and the box a pass over the vertices gives.
        const GrassMeshData now = plain.GenerateMesh(r->map(), kCells, kCells, kCell);
        ASSERT_EQ(test::SheetTriangles(mesh->vertices(), mesh->normals(), mesh->uv(), mesh->triangles()),
                  test::SheetTriangles(now.vertices, now.normals, now.uvs, now.triangles))
            << "cut " << i;
        const auto box = test::PassBox(mesh->vertices());
        ASSERT_TRUE(test::SameBitsVec3(mesh->bounds().min, box[0]) &&
                    test::SameBitsVec3(mesh->bounds().max, box[1]))
            << "cut " << i;
    }
    EXPECT_GT(mesh->version(), version);
    EXPECT_EQ(gen->mesh(), mesh);
    EXPECT_EQ(storage.size(), 4u);
    // Becoming visible rebuilds from the map as it is now, whatever the cuts left waiting.
    r->OnBecameVisible();
    const GrassMeshData expected = plain.GenerateMesh(r->map(), kCells, kCells, kCell);
    EXPECT_EQ(test::SheetTriangles(mesh->vertices(), mesh->normals(), mesh->uv(), mesh->triangles()),
              test::SheetTriangles(expected.vertices, expected.normals, expected.uvs, expected.triangles));
    EXPECT_EQ(gen->vertices().data(), mesh->vertices().data());
    EXPECT_EQ(test::OutlinePoints(gen->CalculateMeshOutlines(), mesh->vertices()),
              test::OutlinePoints(plain.CalculateMeshOutlines(), expected.vertices));
    // The box follows the new vertices, as the mesh's own pass over them would make it.
    Bounds box;
    for (const glm::vec3& v : expected.vertices) box.Encapsulate(v);
    EXPECT_EQ(mesh->bounds().min, box.min);
    EXPECT_EQ(mesh->bounds().max, box.max);
    Mesh recalculated = *mesh;
    recalculated.RecalculateBounds();
    EXPECT_TRUE(test::SameBitsVec3(mesh->bounds().min, recalculated.bounds().min));
    EXPECT_TRUE(test::SameBitsVec3(mesh->bounds().max, recalculated.bounds().max));
}

TEST_F(FieldTest, CutResultFollowsTheTable) {
    struct Case {
        const char* what;
        float before;  // radius of an earlier cut at the same spot (0: none)
        float radius;
        bool refresh;
        float dx;  // offset from the cell point, world units
        int lowered;
        bool result;
        bool rebuilt;
    };
    // Cell points strictly within 4 cells of a cell point: 45; within 6: 109; within 0.8: 1.
    const Case cases[] = {
        {"big pass, seen", 0, 1.0f, true, 0, 45, true, true},
        {"big pass, unseen", 0, 1.0f, false, 0, 45, false, false},
        {"one cell, seen", 0, 0.2f, true, 0, 1, false, false},
        {"one cell, unseen", 0, 0.2f, false, 0, 1, true, false},
        {"same spot again, seen", 1.0f, 1.0f, true, 0, 0, false, false},
        {"same spot again, unseen", 1.0f, 1.0f, false, 0, 0, true, false},
        {"wider over the cut, seen", 1.0f, 1.5f, true, 0, 108, true, true},  // all 109 but the centre
        {"outside the region, seen", 0, 1.0f, true, 50.0f, 0, false, false},
        {"radius zero, seen", 0, 0.0f, true, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadRoots(RegionNode("Region", 5, 5));
        RegionGenerator* r = Region("Region");
        ASSERT_NE(r, nullptr);
        Ready(r);
        const glm::vec3 at = CellWorld(r, 20, 20) + glm::vec3(c.dx, 0, 0);
        if (c.before > 0) r->Cut(at, c.before, true);
        const int rebuilds = r->rebuildCount();
        EXPECT_EQ(r->Cut(at, c.radius, c.refresh), c.result);
        EXPECT_EQ(r->counter, c.lowered);
        EXPECT_EQ(r->rebuildCount() - rebuilds, c.rebuilt ? 1 : 0);
    }
}

TEST_F(FieldTest, CutLevelsAndStampsLowerWithoutRedrawing) {
    LoadRoots(RegionNode("Region", 5, 5) + R"(, {"name": "Stamp", "position": [0, 0, 0],
        "components": [{"type": "Stamp", "radius": 1.0}]})");
    RegionGenerator* r = Region("Region");
    ASSERT_NE(r, nullptr);
    GameObject* stamp = FindByPath("Stamp");
    stamp->transform().SetPosition(CellWorld(r, 10, 10));
    // A stamp is a first cut too: it renews the map and builds the mesh, then lowers unseen.
    r->CutStamps();
    EXPECT_FALSE(r->firstStart);
    EXPECT_EQ(r->rebuildCount(), 1);
    EXPECT_EQ(r->counter, 45);
    EXPECT_EQ(r->Level(10, 10), 0.0f);
    EXPECT_FLOAT_EQ(r->Level(12, 10), 0.5f);  // half the radius away
    EXPECT_EQ(r->Level(14, 10), 1.0f);        // exactly the radius away: untouched
    EXPECT_NEAR(r->Level(11, 11), std::sqrt(2.0f) / 4.0f, 1e-6f);
}

TEST_F(FieldTest, CutBeforeTheFirstFrameIsKept) {
    LoadRoots(R"({"name": "Holder"})");
    // A region made mid-frame: created, its first frame still to come.
    GameObject* go =
        Instantiate(Resources::LoadTemplate(kRegion), glm::vec3(5, 0.03f, 5), QuatFromEuler({90, 0, 0}));
    ASSERT_NE(go, nullptr);
    RegionGenerator* r = go->GetComponent<RegionGenerator>();
    EXPECT_FALSE(r->HasMap());
    EXPECT_TRUE(r->Cut(CellWorld(r, 20, 20), 1.0f, true));
    Frame(2);
    // The first frame does not fill the map again over the cut.
    EXPECT_EQ(r->Level(20, 20), 0.0f);
    EXPECT_EQ(r->Level(30, 30), 1.0f);
}

TEST_F(FieldTest, OutOfRangeSizeIsARegionWithoutGrass) {
    LoadRoots(R"({"name": "Huge", "rotation": [90, 0, 0], "components": [
        {"type": "RegionGenerator", "scale": 0.25, "width": 100000, "height": 100000},
        {"type": "MeshGenerator"}, {"type": "MeshFilter"}, {"type": "MeshRenderer"}]})");
    EXPECT_TRUE(LogHas(Log::TakeCaptured(), "out of range"));
    RegionGenerator* r = Region("Huge");
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->map().empty());
    EXPECT_FALSE(r->Cut({0, 0, 0}, 1.0f, true));
    EXPECT_TRUE(r->GetComponent<MeshGenerator>()->vertices().empty());
}

TEST_F(FieldTest, CutLeavesARoundSmoothHoleInTheMesh) {
    LoadRoots(RegionNode("Region", 5, 5));
    RegionGenerator* r = Region("Region");
    ASSERT_NE(r, nullptr);
    Ready(r);
    const std::shared_ptr<Mesh> mesh = r->GetComponent<MeshGenerator>()->mesh();
    ASSERT_NE(mesh, nullptr);
    const std::uint64_t id = mesh->id();
    const std::uint64_t version = mesh->version();
    const std::size_t vertices = mesh->vertices().size();
    const double fullArea = MeshArea(*mesh);

    // Off the grid, so the edge is interpolated on every side.
    const float radius = 1.5f;
    const glm::vec3 centre = CellWorld(r, 20.4f, 19.7f);
    ASSERT_TRUE(r->Cut(centre, radius, true));
    // Same mesh, refilled: the renderer sees a new version, not a new mesh.
    EXPECT_EQ(r->GetComponent<MeshFilter>()->sharedMesh().get(), mesh.get());
    EXPECT_EQ(mesh->id(), id);
    EXPECT_GT(mesh->version(), version);
    EXPECT_NE(mesh->vertices().size(), vertices);

    const float clear = 0.7f * radius;  // grass goes where the level falls below 0.7
    // Edge vertices sit between two nodes: one coordinate off the quarter-unit grid.
    auto onGrid = [](float local) {
        const float k = (local + 5.25f) / kCell;
        return std::abs(k - std::round(k)) < 1e-3f;
    };
    int edge = 0;
    for (const glm::vec3& v : mesh->vertices()) {
        const glm::vec3 w = r->transform().TransformPoint(v);
        const float d = glm::length(glm::vec2(w.x - centre.x, w.z - centre.z));
        EXPECT_GE(d, clear - 0.02f) << "grass left inside the cut";
        if (d < clear + 0.5f && !(onGrid(v.x) && onGrid(v.y))) {
            ++edge;
            EXPECT_NEAR(d, clear, 0.02f) << "edge vertex off the circle";
        }
    }
    // A quarter-unit grid puts dozens of points on a 1 unit circle: the edge reads as round.
    EXPECT_GE(edge, 24);
    const double hole = 3.14159265 * clear * clear;
    EXPECT_NEAR(fullArea - MeshArea(*mesh), hole, hole * 0.03);
    // The sheet faces up in the world.
    for (const glm::vec3& n : mesh->normals()) EXPECT_GT((r->transform().rotation() * n).y, 0.99f);
}

TEST_F(FieldTest, NoCutWhileTheMatchIsNotRunning) {
    LoadRoots(R"({"name": "GameMain", "components": [{"type": "GameMain", "enemyCount": 0}]}, )" +
              RegionNode("Region", 5, 5));
    RegionGenerator* r = Region("Region");
    ASSERT_NE(r, nullptr);
    ASSERT_NE(GameMain::Instance.Get(), nullptr);
    ASSERT_TRUE(GameMain::Instance->gameOverDO);
    const glm::vec3 at = CellWorld(r, 20, 20);
    // Refused, but the first call still renews the map and builds the first mesh.
    EXPECT_FALSE(r->Cut(at, 1.0f, true));
    EXPECT_FALSE(r->Cut(at, 1.0f, false));
    EXPECT_FALSE(r->firstStart);
    EXPECT_EQ(r->rebuildCount(), 1);
    EXPECT_EQ(r->Level(20, 20), 1.0f);

    GameMain::Instance->gameOverDO = false;
    EXPECT_TRUE(r->Cut(at, 1.0f, true));
    EXPECT_EQ(r->Level(20, 20), 0.0f);

    GameMain::Instance->gameOverDO = true;  // the match ended
    EXPECT_FALSE(r->Cut(CellWorld(r, 30, 30), 1.0f, true));
    EXPECT_EQ(r->Level(30, 30), 1.0f);
    EXPECT_EQ(r->rebuildCount(), 2);
    EXPECT_FALSE(GameMain::MatchRunning());

    // The controller takes its link back when it goes: the field alone is not held by it.
    Destroy(FindByPath("GameMain"));
    Frame(1);
    ASSERT_EQ(GameMain::Instance.Get(), nullptr);
    EXPECT_FALSE(GameMain::MatchRunning()) << "no controller, no match";
    EXPECT_TRUE(r->Cut(CellWorld(r, 30, 30), 1.0f, true));
    EXPECT_EQ(r->Level(30, 30), 0.0f);
}

TEST_F(FieldTest, BecomingVisibleShowsWhatUnseenCutsDid) {
    // The camera starts looking away from the region.
    LoadRoots(RegionNode("Region", 5, 5) + ", " + CameraNode(5, 20, -30, false));
    GameObject* cam = FindByPath("Main Camera");
    cam->transform().SetEulerAngles({0, 180, 0});
    Frame(2);
    RegionGenerator* r = Region("Region");
    ASSERT_NE(r, nullptr);
    ASSERT_FALSE(r->GetComponent<MeshRenderer>()->isVisible());
    Ready(r);
    const std::shared_ptr<Mesh> mesh = r->GetComponent<MeshGenerator>()->mesh();
    const double fullArea = MeshArea(*mesh);
    // An unseen bot's pass: lowered, not redrawn.
    EXPECT_FALSE(r->Cut(CellWorld(r, 20, 20), 2.0f, false));
    EXPECT_EQ(r->rebuildCount(), 1);
    EXPECT_DOUBLE_EQ(MeshArea(*mesh), fullArea);

    cam->transform().LookAt(r->transform().position());
    Frame(1);
    EXPECT_TRUE(r->GetComponent<MeshRenderer>()->isVisible());
    EXPECT_EQ(r->rebuildCount(), 2);
    EXPECT_LT(MeshArea(*mesh), fullArea - 5.0);
}

TEST_F(FieldTest, GrassKeepsThePlayersCutList) {
    LoadRoots(
        RegionNode("A", 5, 5) + ", " + RegionNode("B", 15, 5) +
        R"(, {"template": "MowerArena/Prefabs/varPlayer/Player_type0", "name": "Player", "position": [2, 0, 5]})");
    PlayerControl* player = PlayerControl::Instance.Get();
    ASSERT_NE(player, nullptr);
    RegionGenerator* a = Region("A");
    RegionGenerator* b = Region("B");
    auto list = [&] {
        std::vector<RegionGenerator*> out;
        for (const auto& ref : player->CutRegion) out.push_back(ref.Get());
        return out;
    };
    struct Step {
        float x, z;
        std::vector<RegionGenerator*> expect;
    };
    const std::vector<Step> steps = {
        {2, 5, {a}},     {10, 5, {a, b}},  // on the seam the mower is inside both
        {10, 6, {a, b}},                   // moving inside adds nothing twice
        {16, 5, {b}},    {40, 40, {}},    {14, 5, {b}},
    };
    for (const Step& s : steps) {
        player->transform().SetPosition({s.x, 0, s.z});
        Frame(3);
        EXPECT_EQ(list(), s.expect) << "at " << s.x << ", " << s.z;
    }
    // A mower switched off (eliminated) ends its contacts, and the regions leave its list.
    player->transform().SetPosition({10, 0, 5});
    Frame(3);
    ASSERT_EQ(list().size(), 2u);
    player->gameObject()->SetActive(false);
    Frame(3);
    EXPECT_TRUE(list().empty());
    // The grass object itself never cuts for a mower's contact: the mower's routine does.
    EXPECT_TRUE(a->firstStart);
}

TEST_F(FieldTest, ActivationCapsuleReadiesRegionsAsItReachesThem) {
    LoadRoots(
        RegionNode("A", 5, 5) + ", " + RegionNode("B", 45, 5) + ", " + RegionNode("C", 45, 45) +
        R"(, {"template": "MowerArena/Prefabs/varPlayer/Player_type0", "name": "Player", "position": [5, 0, 5]}, )" +
        CameraNode(5, 20, 5, true, false));
    RegionGenerator* a = Region("A");
    RegionGenerator* b = Region("B");
    RegionGenerator* c = Region("C");
    ASSERT_TRUE(a && b && c);
    ASSERT_NE(PlayerControl::Instance.Get(), nullptr);
    GameObject* cam = FindByPath("Main Camera");
    Frame(3);
    EXPECT_FALSE(a->firstStart);
    EXPECT_EQ(a->rebuildCount(), 1);
    EXPECT_TRUE(b->firstStart);
    EXPECT_TRUE(c->firstStart);

    cam->transform().SetPosition({45, 20, 5});
    Frame(3);
    EXPECT_FALSE(b->firstStart);
    EXPECT_EQ(b->rebuildCount(), 1);
    EXPECT_TRUE(c->firstStart);
    // The readying cut is made at the player, far from B: B keeps all its grass.
    EXPECT_EQ(b->counter, 0);
    EXPECT_EQ(b->Level(20, 20), 1.0f);

    // Coming back does not redraw A: the small cut at the player lowers fewer than three cells.
    cam->transform().SetPosition({5, 20, 5});
    Frame(3);
    EXPECT_EQ(a->rebuildCount(), 1);
    EXPECT_TRUE(c->firstStart);
}

TEST_F(FieldTest, RegionManagerTracksRegionsNearThePointer) {
    LoadRoots(
        RegionNode("A", 5, 5) + ", " + RegionNode("B", 25, 5) + ", " + CameraNode(5, 1, 5, false) +
        R"(, {"name": "Regions", "components": [{"type": "RegionManager", "_detectionLimit": [6, 2]}]})");
    auto* manager = FindByPath("Regions")->GetComponent<RegionManager>();
    GameObject* cam = FindByPath("Main Camera");
    Frame(3);
    // Nothing fills the list in a match: the fixed step does nothing.
    EXPECT_TRUE(manager->_regions.empty());
    EXPECT_TRUE(manager->_activeRegions.empty());

    manager->SetRegions();
    ASSERT_EQ(manager->_regions.size(), 2u);
    EXPECT_EQ(manager->_cam.Get(), Camera::main());
    struct Step {
        glm::vec3 camera;
        std::vector<const char*> active;
    };
    const std::vector<Step> steps = {
        {{5, 1, 5}, {"A"}},  {{11, 1, 5}, {"A"}},  // at the limit, inclusive
        {{25, 1, 5}, {"B"}}, {{25, 10, 5}, {}},    // world Y takes part too
        {{19, 1, 5}, {"B"}},
    };
    for (const Step& s : steps) {
        cam->transform().SetPosition(s.camera);
        Frame(3);
        std::vector<std::string> names;
        for (const auto& ref : manager->_activeRegions) names.push_back(ref->gameObject()->name());
        EXPECT_EQ(names, std::vector<std::string>(s.active.begin(), s.active.end()))
            << s.camera.x << " " << s.camera.y;
    }
    manager->ResetRegions();
    EXPECT_TRUE(manager->_activeRegions.empty());
    EXPECT_EQ(manager->_regions.size(), 2u);
}

TEST_F(FieldTest, GrassPatchScoresForABigEnoughPlayerWhileTheMatchRuns) {
    struct Case {
        const char* what;
        bool running;
        int patchLevel;
        int score;   // the player's score afterwards
        bool stays;  // the patch is still there
    };
    const Case cases[] = {
        {"level 0 patch, match running", true, 0, 1, false},
        {"patch too big for the mower", true, 1, 0, true},
        {"during the countdown", false, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadRoots(R"({"name": "GameMain", "components": [{"type": "GameMain", "enemyCount": 0,
                       "scoreAddCount": [1, 5], "scoreLevelCount": [100, 200], "scaleNum": [1, 1.2, 1.4],
                       "cameraField": [60, 65]}]},
                     {"template": "MowerArena/Prefabs/varPlayer/Player_type0", "name": "Player", "position": [0, 0, 0]},
                     {"name": "Patch", "tag": "obj", "position": [30, 0, 30], "components": [
                       {"class": "objScore", "type": "Grass", "objLevel": )" +
                  std::to_string(c.patchLevel) +
                  R"(}, {"type": "CircleCollider", "isTrigger": true, "radius": 0.5}]})");
        PlayerControl* player = PlayerControl::Instance.Get();
        GameObject* patch = FindByPath("Patch");
        ASSERT_TRUE(player && patch);
        GameMain::Instance->gameOverDO = !c.running;
        player->transform().SetPosition({30, 0, 30});
        Frame(3);
        EXPECT_EQ(player->_score, c.score);
        EXPECT_EQ(patch->activeSelf(), c.stays);
    }
}

class SpawnTreeTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        WriteResource("test/Tree.json", R"({"name": "Tree", "tag": "obj", "components": [
            {"type": "MeshFilter", "mesh": "cube"}, {"type": "MeshRenderer", "materials": ["field/Border"]}]})");
        auto prefabs = std::make_shared<PrefabManager>();
        prefabs->Tree = {Resources::LoadTemplate("test/Tree"), Resources::LoadTemplate("test/Tree")};
        Var::MainPrefabs = prefabs;
    }
    static std::string Points(int count, bool skip = false) {
        std::string out;
        for (int i = 0; i < count; ++i) {
            if (i) out += ", ";
            out += R"({"name": "P)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i) +
                   R"(, 0, 0], "components": [{"type": "SpawnTree", "_isNotSpawnTree": )" +
                   (skip ? "true" : "false") + "}]}";
        }
        return out;
    }
};

TEST_F(SpawnTreeTest, OnePointInTwentyGrowsATree) {
    Random::Seed(4);
    LoadRoots(Points(200));
    int grown = 0;
    for (int i = 0; i < 200; ++i) {
        GameObject* p = FindByPath("P" + std::to_string(i));
        const int draw = p->GetComponent<SpawnTree>()->beTree;
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, 99);
        EXPECT_EQ(p->childCount(), draw <= 4 ? 1u : 0u) << "draw " << draw;
        if (p->childCount()) {
            ++grown;
            // Trees keep their own look on a day map.
            EXPECT_EQ(p->child(0)->GetComponent<MeshRenderer>()->material().name, "field/Border");
        }
    }
    EXPECT_GT(grown, 2);
    EXPECT_LT(grown, 25);
}

TEST_F(SpawnTreeTest, SwitchedOffPointDrawsNothing) {
    Random::Seed(9);
    const int first = Random::Range(0, 99);
    Random::Seed(9);
    LoadRoots(Points(5, true));
    for (int i = 0; i < 5; ++i) {
        GameObject* p = FindByPath("P" + std::to_string(i));
        EXPECT_EQ(p->childCount(), 0u);
        EXPECT_EQ(p->GetComponent<SpawnTree>()->beTree, 0);
    }
    EXPECT_EQ(Random::Range(0, 99), first);
}

TEST_F(SpawnTreeTest, NightMapTreesTakeTheNightMaterial) {
    LoadRoots(
        R"({"name": "GameMain", "components": [{"type": "GameMain", "enemyCount": 0, "NightTree": "match/NightTree"}]})");
    ASSERT_TRUE(GameMain::Instance.Get() && GameMain::Instance->NightTree);
    // A point made after the controller, as the map is; it grows for sure.
    GameObject* point = CreateGameObject("Point");
    auto* spawn = point->AddComponent<SpawnTree>();
    spawn->_isNotSpawnTree = true;  // no growth at its first frame: grown by hand below
    for (int tries = 0; tries < 500 && point->childCount() == 0; ++tries) spawn->BuildTree();
    ASSERT_EQ(point->childCount(), 1u);
    EXPECT_EQ(point->child(0)->GetComponent<MeshRenderer>()->material().name, "match/NightTree");
}

TEST_F(SpawnTreeTest, NoTemplatesGrowNothing) {
    Var::MainPrefabs.reset();
    LoadRoots(Points(200));
    for (int i = 0; i < 200; ++i) EXPECT_EQ(FindByPath("P" + std::to_string(i))->childCount(), 0u);
}

TEST_F(FieldTest, MapVariantsCoverTheFieldWithoutSeams) {
    struct Variant {
        int regions;
        bool night;
    };
    const Variant variants[] = {{56, false}, {54, false}, {52, false}, {56, true}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("Map_" + std::to_string(i));
        const std::string name = "Map_" + std::to_string(i);
        LoadRoots(R"({"template": "MowerArena/Prefabs/Maps/)" + name + R"("})");
        for (const LogLine& line : Log::TakeCaptured()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
        GameObject* map = FindByPath(name);
        ASSERT_NE(map, nullptr);
        ASSERT_NE(map->Find("StartSpawnPos"), nullptr);
        ASSERT_NE(map->Find("Ground"), nullptr);
        EXPECT_EQ(map->Find("TreeSpawns")->GetComponentsInChildren<SpawnTree>().size(), 110u);
        // The hedge is solid, so it holds mowers in.
        auto walls = map->Find("Border")->GetComponentsInChildren<BoxCollider>();
        ASSERT_EQ(walls.size(), 4u);
        for (BoxCollider* w : walls) EXPECT_FALSE(w->isTrigger());

        auto regions = map->Find("Field")->GetComponentsInChildren<RegionGenerator>();
        ASSERT_EQ(int(regions.size()), variants[i].regions);
        for (RegionGenerator* r : regions) {
            const glm::vec3 at = r->transform().position();
            // On the 10-unit grid inside 0..80 x 0..70, turned to lie flat.
            EXPECT_FLOAT_EQ(std::fmod(at.x - 5.0f, 10.0f), 0.0f);
            EXPECT_FLOAT_EQ(std::fmod(at.z - 5.0f, 10.0f), 0.0f);
            EXPECT_TRUE(at.x > 0 && at.x < 80 && at.z > 0 && at.z < 70);
            EXPECT_NEAR((r->transform().rotation() * glm::vec3(0, 1, 0)).z, 1.0f, 1e-5f);
            EXPECT_EQ(r->GetComponent<Grass>()->type, objScore::TypeObj::Grass);
            EXPECT_EQ(r->GetComponent<MeshRenderer>()->material().name,
                      variants[i].night ? "field/GrassNight" : "field/Grass");
        }
        // Each sheet is longer than the 10-unit step, so neighbours overlap and no seam shows.
        Ready(regions.front());
        EXPECT_GT(regions.front()->GetComponent<MeshGenerator>()->mesh()->bounds().size().x, 10.05f);
    }
}

}  // namespace
}  // namespace mower
