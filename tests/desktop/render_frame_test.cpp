// The renderer's CPU half on real scenes, without GL: what culling leaves out, how props batch
// (by mesh and state, never by colour), transparent things back to front after opaque ones,
// mirrored objects, trail ribbons, particle quads and 3D text turned to the camera, canvases and
// siblings in drawing order, sprite batches, pixel-sharp UI text, and text laid out only when it
// changed or the atlas was rebuilt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/engine_fixture.h"
#include "engine/backends/gles/frame_builder.h"
#include "engine/core/render/mesh_library.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "platform/screen.h"
#include "platform/ui.h"

namespace mower {
namespace {

namespace fs = std::filesystem;

// Checks what would be drawn without drawing it: helpers compose scenes as JSON text, Load writes
// and loads them, and Build has the frame builder turn the current world into a list of batches,
// instances, vertices and indices that the tests inspect. One builder serves all frames of a test,
// so the tests also cover what it keeps between frames, such as merged mesh copies and text
// layouts. The screen is half the 1080 x 1920 UI reference on both axes, so UI sizes in the scenes
// halve on screen.
constexpr int kW = 540, kH = 960;

// The stream's default six digits write 3.2f as 3.2, which reads back as the same float; the
// culling test compares such positions exactly.
std::string V3(glm::vec3 v) {
    std::ostringstream s;
    s << "[" << v.x << ", " << v.y << ", " << v.z << "]";
    return s.str();
}

// A scene object drawing `mesh` with `material`.
std::string Prop(const std::string& name, glm::vec3 pos, const std::string& material,
                 const std::string& mesh = "cube", glm::vec3 scale = glm::vec3(1.0f)) {
    return R"({"name": ")" + name + R"(", "position": )" + V3(pos) + R"(, "scale": )" + V3(scale) +
           R"(, "components": [{"type": "MeshFilter", "mesh": ")" + mesh +
           R"("}, {"type": "MeshRenderer", "materials": [")" + material + R"("]}]})";
}

// The tag lets Camera::main() find it. With no rotation it looks along +Z, and it sees 500 units
// far, a limit the culling test relies on.
std::string CameraAt(glm::vec3 pos, glm::vec3 rotation = glm::vec3(0.0f)) {
    return R"({"name": "Camera", "tag": "MainCamera", "position": )" + V3(pos) + R"(, "rotation": )" +
           V3(rotation) + R"(, "components": [{"type": "Camera", "farClipPlane": 500}]})";
}

std::string SceneOf(const std::vector<std::string>& roots) {
    std::string s = R"({"roots": [)";
    for (std::size_t i = 0; i < roots.size(); ++i) s += (i ? ",\n" : "\n") + roots[i];
    return s + "\n]}";
}

// The fourth column of the model matrix is the object's position. Merged props have no instance,
// so tests that read positions this way switch merging off or use props that are not merged.
glm::vec3 Translation(const InstanceData& d) {
    return glm::vec3(d.model[3]);
}
// Alpha sits in the top byte of the packed colour.
int AlphaOf(std::uint32_t packed) {
    return int(packed >> 24);
}

class RenderFrameTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetSize(kW, kH);
        // Red and blue differ in colour alone, while flat, glass, ghost and striped each change a
        // setting that affects the drawing state. The batching tests depend on this difference.
        WriteResource("materials/red.json", R"({"color": [1, 0, 0, 1]})");
        WriteResource("materials/blue.json", R"({"color": [0, 0, 1, 1]})");
        WriteResource("materials/flat.json", R"({"color": [1, 1, 1, 1], "unlit": true})");
        WriteResource("materials/glass.json", R"({"color": [1, 1, 1, 0.5], "transparent": true})");
        WriteResource("materials/ghost.json", R"({"color": [1, 1, 1, 1], "seeThrough": true})");
        WriteResource("materials/striped.json", R"({"texture": "pics/knob"})");
        CopySource("resources/ui/knob.png", "pics/knob.png");
        CopySource("resources/ui/panel.png", "pics/panel.png");
        CopySource("resources/fonts.json", "fonts.json");
    }
    void CopySource(const std::string& from, const std::string& to) {
        // Read as binary, so the bytes of a PNG arrive unchanged.
        std::ifstream in(fs::path(MOWER_SOURCE_DIR) / from, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        WriteResource(to, ss.str());
    }
    void Load(const std::vector<std::string>& roots) {
        WriteScene("Frame", SceneOf(roots));
        LoadNow("Frame");
    }
    // Returns a reference into the builder, so a test copies whatever it wants to compare with a
    // later frame.
    const DrawList& Build() { return builder.Build(kW, kH); }
    static bool HaveFonts() { return fs::exists("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"); }

    FrameBuilder builder;
};

// --- 3D ----------------------------------------------------------------------------------------

TEST_F(RenderFrameTest, CullsWhatTheCameraCannotSee) {
    struct Case {
        const char* name;
        glm::vec3 pos;
        bool seen;
    };
    // The prop at the right edge must be kept though part of it is outside, so a test that demands
    // whole objects in view would fail. The last one lies at 900, past the camera's far plane at
    // 500.
    const Case cases[] = {
        {"ahead", {0, 0, 10}, true},
        {"half out at the right edge", {3.2f, 0, 10}, true},
        {"behind", {0, 0, -10}, false},
        {"far to the side", {60, 0, 10}, false},
        {"beyond the far plane", {0, 0, 900}, false},
    };
    std::vector<std::string> roots{CameraAt({0, 0, 0})};
    for (const Case& c : cases) roots.push_back(Prop(c.name, c.pos, "red"));
    Load(roots);
    builder.scene().SetMergeSmallGroups(false);  // every prop its own instance, to read positions
    const DrawList& list = Build();
    EXPECT_EQ(list.visibleRenderers, 2);
    EXPECT_EQ(list.culledRenderers, 3);
    std::vector<float> xs;
    for (const InstanceData& d : list.instances) xs.push_back(Translation(d).x);
    // Sorted because drawing order is not what this test is about.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{0.0f, 3.2f}));
}

TEST_F(RenderFrameTest, PropsBatchByMeshAndStateButNeverByColour) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> props;  // material, mesh
        std::vector<int> instancesPerBatch;                      // in drawing order
    };
    const std::pair<std::string, std::string> redCube{"red", "cube"}, blueCube{"blue", "cube"},
        redCone{"red", "cone"}, flatCube{"flat", "cube"}, texturedCube{"striped", "cube"};
    // Red and blue cubes must share one batch, which shows that colour travels with the instance
    // and not with the state. A different mesh, lighting mode or texture must split the batch.
    const Case cases[] = {
        {"one kind", {redCube, redCube, redCube, redCube}, {4}},
        {"colours differ only", {redCube, blueCube, redCube, blueCube}, {4}},
        {"two meshes", {redCube, redCone, redCube, redCone, redCone}, {2, 3}},
        {"lit and unlit", {redCube, flatCube, redCube}, {2, 1}},
        {"plain and textured", {texturedCube, redCube, texturedCube}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test, so the props of the last one have to go first. The screen size
        // is set again so the case does not depend on what the reset does to it.
        World::Get().Reset();
        Screen::SetSize(kW, kH);
        std::vector<std::string> roots{CameraAt({0, 0, -20})};
        // Up to five props stand at x from -2 to 2, all in view of a camera 20 units away, so none
        // is missing from the counts through culling.
        for (std::size_t i = 0; i < c.props.size(); ++i)
            roots.push_back(
                Prop("p" + std::to_string(i), {float(i) - 2.0f, 0, 0}, c.props[i].first, c.props[i].second));
        Load(roots);
        builder.scene().SetMergeSmallGroups(false);  // instancing alone, as for props seen many times
        const DrawList& list = Build();
        std::vector<int> got;
        for (const WorldBatch& b : list.opaque) got.push_back(int(b.instanceCount));
        std::vector<int> want = c.instancesPerBatch;
        // Both sides are sorted, so batches of 3 and 2 match an expected 2 and 3: sizes are
        // compared, not order.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        EXPECT_TRUE(list.transparent.empty());
        EXPECT_EQ(list.DrawCalls(), int(c.instancesPerBatch.size()));
    }
}

// Meshes seen only a few times, and grass regions at any count, join one world-geometry draw per
// state, copied into world space with their tint; meshes seen often stay instanced. The copy is
// made again when the mesh changes, and draws where the instanced mesh would.
TEST_F(RenderFrameTest, FewOfAKindAndGrassMergeIntoOneDrawPerState) {
    // Three cones are too few to be instanced, the lamp is alone in its unlit state, and the
    // spheres number exactly kInstancedFrom, the smallest count that must stay instanced. The
    // grass object gets its mesh from code below, flagged to be merged whatever its count.
    std::vector<std::string> roots{CameraAt({0, 0, -20})};
    for (int i = 0; i < 3; ++i)
        roots.push_back(Prop("cone" + std::to_string(i), {float(i), 0, 0}, "red", "cone"));
    roots.push_back(Prop("lamp", {-2, 0, 0}, "flat", "cube"));
    for (int i = 0; i < int(ScenePass::kInstancedFrom); ++i)
        roots.push_back(Prop("tree" + std::to_string(i), {float(i) - 4.0f, 3, 0}, "blue", "sphere"));
    roots.push_back(R"({"name": "grass", "position": [0, -3, 0], "components": [{"type": "MeshFilter"},
        {"type": "MeshRenderer", "materials": ["blue"]}]})");
    Load(roots);
    auto grass = std::make_shared<Mesh>();
    grass->drawMerged = true;
    grass->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    grass->SetTriangles({0, 1, 2});
    FindByPath("grass")->GetComponent<MeshFilter>()->SetMesh(grass);

    const DrawList& list = Build();
    int instanced = 0, geometry = 0;
    std::size_t mergedIndices = 0;
    for (const WorldBatch& b : list.opaque) {
        // A batch with a mesh draws instances of it; one without a mesh draws a range of the
        // shared world indices.
        if (b.mesh) {
            ++instanced;
            EXPECT_EQ(b.instanceCount, ScenePass::kInstancedFrom) << b.mesh->name;
        } else {
            ++geometry;
            mergedIndices += b.indexCount;
        }
    }
    EXPECT_EQ(instanced, 1);  // the trees
    EXPECT_EQ(geometry, 2);   // lit (cones and grass) and unlit (the lamp)
    const std::size_t cone = MeshLibrary::Get("cone")->triangles().size();
    const std::size_t cube = MeshLibrary::Get("cube")->triangles().size();
    // Three cones, one cube and the single grass triangle with its 3 indices; the spheres add
    // nothing, as they are instanced.
    EXPECT_EQ(mergedIndices, 3 * cone + cube + 3);
    // The grass triangle in world space, with the material's colour, among the kept copies that
    // the merged batches index.
    ASSERT_NE(list.keptVertices, nullptr);
    const std::vector<WorldVertex>& kept = *list.keptVertices;
    for (const WorldBatch& b : list.opaque)
        if (!b.mesh) {
            EXPECT_TRUE(b.kept);
            for (std::uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i)
                ASSERT_LT(list.worldIndices[i], kept.size());
        }
    // Finds a vertex by its exact world position and gives its index, or -1. It looks through the
    // reference taken above, so it can be called after later builds just as long as the builder
    // keeps its copies in the same vector.
    auto grassVertex = [&](glm::vec3 at) {
        auto it =
            std::find_if(kept.begin(), kept.end(), [&](const WorldVertex& v) { return v.position == at; });
        return it == kept.end() ? -1 : int(it - kept.begin());
    };
    // The mesh corner (1, 1, 0) moved by the object's (0, -3, 0).
    const int corner = grassVertex({1, -2, 0});
    ASSERT_GE(corner, 0);
    EXPECT_EQ(kept[std::size_t(corner)].color, PackColor({0, 0, 1, 1}));
    // A frame where nothing changed leaves the copies as they are: nothing to upload.
    const std::uint64_t version = list.keptVersion;
    const DrawList& same = Build();
    EXPECT_EQ(same.keptVersion, version);
    // A change range that starts at the current version and is empty tells the uploader that it
    // has everything.
    EXPECT_EQ(same.keptSince, version);
    EXPECT_EQ(same.keptDirtyBegin, same.keptDirtyEnd);
    // A rebuilt mesh is copied again, in its own place: only that range changed.
    grass->SetVertices({{0, 0, 0}, {0, 2, 0}, {1, 2, 0}});
    const DrawList& again = Build();
    // The range describes the change since the previous version, so an uploader that holds that
    // version needs nothing but these vertices.
    EXPECT_EQ(again.keptSince, version);
    EXPECT_GT(again.keptVersion, version);
    // The corner is now at (1, 2, 0) + (0, -3, 0), and its index must be the same as before, since
    // the rebuilt mesh has as many vertices as the old one.
    EXPECT_EQ(grassVertex({1, -1, 0}), corner);
    // The range is half open: three vertices, the corner among them.
    EXPECT_EQ(again.keptDirtyEnd - again.keptDirtyBegin, 3u);
    EXPECT_LE(again.keptDirtyBegin, std::uint32_t(corner));
    EXPECT_GT(again.keptDirtyEnd, std::uint32_t(corner));

    // A cone that moves is drawn instanced while it moves and merges again once it held still.
    auto mergedAndInstanced = [](const DrawList& l) {
        // First the number of merged indices, then the number of cones drawn as instances.
        std::pair<std::size_t, int> out{0, 0};
        for (const WorldBatch& b : l.opaque) {
            if (!b.mesh) out.first += b.indexCount;
            if (b.mesh && b.mesh->name == "cone") out.second += int(b.instanceCount);
        }
        return out;
    };
    Transform& moving = FindByPath("cone0")->transform();
    for (int f = 0; f < 3; ++f) {
        // Moved before each build, so the cone never counts as still: two cones remain in the
        // merged draw and one is drawn by itself.
        moving.SetLocalPosition(moving.localPosition() + glm::vec3(0, 0.1f, 0));
        EXPECT_EQ(mergedAndInstanced(Build()), std::make_pair(2 * cone + cube + 3, 1)) << "frame " << f;
    }
    // These builds see no movement and use up the waiting time; the build after them must have the
    // third cone merged again.
    for (int f = 0; f < int(ScenePass::kStillFrames); ++f) Build();
    EXPECT_EQ(mergedAndInstanced(Build()), std::make_pair(3 * cone + cube + 3, 0));
}

// Grass sheets that grow as they are cut move to bigger places in the kept store, and sheets seen
// later take the places freed: every frame each sheet's indices lead to its own vertices only.
TEST_F(RenderFrameTest, KeptCopiesThatGrowMoveAndFreedPlacesAreUsedAgain) {
    constexpr int kSheets = 5;
    std::vector<std::string> roots{CameraAt({0, 0, -30})};
    for (int i = 0; i < kSheets; ++i)
        roots.push_back(
            R"({"name": "sheet)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i * 3 - 6) +
            R"(, 0, 0], "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer", "materials": ["blue"]}]})");
    Load(roots);
    // Sheet i is a fan of n triangles at x offset i * 3 - 6, its vertices all at z == i.
    std::vector<std::shared_ptr<Mesh>> sheets;
    // Builds n triangles round one centre: n + 2 vertices and 3n indices, so 4 triangles take 6
    // vertices and 12 indices. The rim has radius 1 and sheets stand 3 apart, so no two sheets
    // share an x range. At 60 triangles the fan spans 6 radians, still less than a full turn.
    auto fan = [](Mesh& m, int n, float z) {
        std::vector<glm::vec3> v{{0, 0, z}};
        std::vector<std::uint32_t> t;
        for (int k = 0; k <= n; ++k) v.push_back({std::cos(k * 0.1f), std::sin(k * 0.1f), z});
        for (int k = 0; k < n; ++k) t.insert(t.end(), {0u, std::uint32_t(k + 1), std::uint32_t(k + 2)});
        m.SetVertices(v);
        m.SetTriangles(t);
    };
    for (int i = 0; i < kSheets; ++i) {
        auto m = std::make_shared<Mesh>();
        // Without this flag the sheets would not be sure to land in the kept store that the test
        // is about.
        m->drawMerged = true;
        fan(*m, 4, float(i));
        GameObject* go = FindByPath("sheet" + std::to_string(i));
        go->GetComponent<MeshFilter>()->SetMesh(m);
        // The last two come into view later, when places have been freed.
        if (i >= 3) go->GetComponent<MeshRenderer>()->SetEnabled(false);
        sheets.push_back(m);
    }
    // Growth in turns, so places are left behind; 0 stands for a sheet not drawn yet.
    const int sizes[][kSheets] = {{4, 4, 4, 0, 0},    {20, 4, 4, 0, 0},   {20, 30, 4, 0, 0},
                                  {20, 30, 40, 0, 0}, {20, 30, 40, 3, 2}, {60, 30, 1, 4, 4}};
    // Sheet 0 grows from 6 to 22 vertices, then sheets 1 and 2 outgrow their places in turn.
    // Sheets 3 and 4 appear with 5 and 4 vertices, few enough for a freed place of 6. The last
    // step grows some sheets and shrinks another at once, and expects 60 + 30 + 1 + 4 + 4 = 99
    // triangles.
    for (const auto& step : sizes) {
        int expected = 0;
        for (int i = 0; i < kSheets; ++i) {
            if (step[i] == 0) continue;
            FindByPath("sheet" + std::to_string(i))->GetComponent<MeshRenderer>()->SetEnabled(true);
            // Rebuilt in every step, even at the same size, so copies that stay in place are
            // written again beside those that move.
            fan(*sheets[std::size_t(i)], step[i], float(i));
            expected += step[i];
        }
        const DrawList& list = Build();
        ASSERT_NE(list.keptVertices, nullptr);
        const std::vector<WorldVertex>& kept = *list.keptVertices;
        int triangles = 0;
        for (const WorldBatch& b : list.opaque) {
            if (b.mesh) continue;
            for (std::uint32_t k = b.firstIndex; k < b.firstIndex + b.indexCount; k += 3) {
                // A triangle's three corners belong to one sheet: its depth, its x offset.
                const int sheet = int(std::lround(kept[list.worldIndices[k]].position.z));
                // The number read from the first corner must be a real sheet before the other
                // corners are measured against it.
                ASSERT_GE(sheet, 0);
                ASSERT_LT(sheet, kSheets);
                for (std::uint32_t c = 0; c < 3; ++c) {
                    const glm::vec3 p = kept[list.worldIndices[k + c]].position;
                    // An index that led into another sheet's vertices would show here as a wrong
                    // depth or an x more than the fan's radius away from the sheet's centre.
                    ASSERT_EQ(p.z, float(sheet));
                    ASSERT_NEAR(p.x, float(sheet * 3 - 6), 1.0001f);
                }
                ++triangles;
            }
        }
        // The checks above see nothing wrong in a triangle that is missing or drawn twice; the
        // count does.
        EXPECT_EQ(triangles, expected);
    }
}

TEST_F(RenderFrameTest, TransparentThingsDrawBackToFrontAfterOpaqueOnes) {
    // The scene lists the transparent props at depths 5, 20 and 12, so neither hierarchy order nor
    // its reverse would pass for back to front.
    Load({CameraAt({0, 0, 0}), Prop("near", {0, 0, 5}, "glass"), Prop("solid", {0, 0, 30}, "red"),
          Prop("far", {1, 0, 20}, "glass"), Prop("middle", {-1, 0, 12}, "ghost")});
    const DrawList& list = Build();
    ASSERT_EQ(list.opaque.size(), 1u);
    // Equal state may share an instanced draw; instances draw in order, so the order is kept.
    std::vector<float> depths;
    std::vector<int> alphas;
    for (const WorldBatch& b : list.transparent) {
        EXPECT_TRUE(b.state.blend);
        // Instances are walked within their batch, so the depths come out in true drawing order
        // across batches.
        for (std::uint32_t i = b.firstInstance; i < b.firstInstance + b.instanceCount; ++i) {
            depths.push_back(Translation(list.instances[i]).z);
            alphas.push_back(AlphaOf(list.instances[i].color));
        }
    }
    EXPECT_EQ(depths, (std::vector<float>{20, 12, 5}));
    // Half-alpha glass keeps its alpha; the see-through material fades to about a third.
    const int faded = int(std::lround(ScenePass::kSeeThroughAlpha * 255));
    // Half of 255 is 127.5 and is packed as 128. The ghost material is opaque in its file, so its
    // lower alpha comes from the see-through setting alone.
    EXPECT_EQ(alphas, (std::vector<int>{128, faded, 128}));
}

TEST_F(RenderFrameTest, MirroredPropsTurnTheirWindingRound) {
    // A scale of -1 on one axis reverses the order in which triangle corners appear on screen.
    // Without the flipped winding, back-face culling would remove the wrong side.
    Load({CameraAt({0, 0, -10}), Prop("plain", {-1, 0, 0}, "red"),
          Prop("mirror", {1, 0, 0}, "red", "cube", {-1, 1, 1})});
    builder.scene().SetMergeSmallGroups(false);  // merged copies keep the flag on their batch alike
    const DrawList& list = Build();
    // Mesh and material are the same, so it is the winding flag that keeps these two from sharing
    // a batch.
    ASSERT_EQ(list.opaque.size(), 2u);
    EXPECT_NE(list.opaque[0].state.flipWinding, list.opaque[1].state.flipWinding);
    for (const WorldBatch& b : list.opaque) {
        float x = Translation(list.instances[b.firstInstance]).x;
        EXPECT_EQ(b.state.flipWinding, x > 0) << "at x = " << x;
    }
}

// Per-frame geometry in drawing order: one batch's vertices, by walking its indices.
std::vector<WorldVertex> GeometryOf(const DrawList& list, const WorldBatch& b) {
    // Gives one vertex per index, so corners shared by two triangles appear more than once.
    std::vector<WorldVertex> out;
    for (std::uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i)
        out.push_back(list.worldVertices[list.worldIndices[i]]);
    return out;
}

TEST_F(RenderFrameTest, TrailRibbonFacesTheCameraAndTapersToItsEndWidth) {
    // The camera stands 10 units up and is turned 90 degrees to look straight down on a runner
    // that moves along X.
    Load({CameraAt({0, 10, 0}, {90, 0, 0}),
          R"({"name": "Runner", "components": [{"type": "TrailRenderer", "time": 1, "startWidth": 0.8,
              "endWidth": 0.2, "minVertexDistance": 0.05, "material": "flat"}]})"});
    GameObject* runner = FindByPath("Runner");
    // A step of 0.1 exceeds the minimum vertex distance of 0.05, so each frame can add a point to
    // the trail.
    for (int i = 0; i < 50; ++i) {
        runner->transform().SetLocalPosition(runner->transform().localPosition() + glm::vec3(0.1f, 0, 0));
        Frame();
    }
    const DrawList& list = Build();
    ASSERT_EQ(list.opaque.size(), 1u);
    const WorldBatch& b = list.opaque.front();
    EXPECT_FALSE(b.state.cull) << "a ribbon is seen from both sides";
    EXPECT_FALSE(b.state.lit);
    // Vertices come in pairs across the ribbon, oldest first; the head is the last pair.
    const std::size_t pairs = list.worldVertices.size() / 2;
    ASSERT_GE(pairs, 40u);
    auto width = [&](std::size_t k) {
        return glm::distance(list.worldVertices[2 * k].position, list.worldVertices[2 * k + 1].position);
    };
    EXPECT_NEAR(width(pairs - 1), 0.8f, 1e-4f);
    // Near the end width of 0.2 but not equal to it, as the oldest point need not have reached the
    // full trail time.
    EXPECT_LT(width(0), 0.35f);
    // Widths may not shrink from tail to head; the small term allows for rounding.
    for (std::size_t k = 1; k < pairs; ++k) EXPECT_GE(width(k) + 1e-5f, width(k - 1));
    // Seen from straight above, the ribbon lies flat: its width runs along Z, across the motion.
    for (std::size_t k = 0; k < pairs; ++k) {
        glm::vec3 across = list.worldVertices[2 * k].position - list.worldVertices[2 * k + 1].position;
        EXPECT_NEAR(std::abs(across.y) + std::abs(across.x), 0.0f, 1e-3f);
    }
    // Two neighbouring pairs span a quad of two triangles, so p pairs give p - 1 quads of 6
    // indices.
    EXPECT_EQ(GeometryOf(list, b).size(), (pairs - 1) * 6);
}

TEST_F(RenderFrameTest, ParticleBurstIsOneCameraFacingQuadPerParticleUntilItEnds) {
    // The camera is tilted on two axes, so quads that merely lie in a world plane would fail the
    // facing check.
    Load({CameraAt({0, 2, -8}, {15, 20, 0}),
          R"({"name": "Burst", "components": [{"type": "ParticleSystem", "count": 12, "lifetime": 0.5,
              "speed": 2, "size": 0.3, "color": [1, 0.5, 0, 1], "playOnAwake": true}]})"});
    Frame(3);
    const DrawList& list = Build();
    ASSERT_EQ(list.DrawCalls(), 1);
    // The test does not fix whether particles count as opaque or transparent; it takes the list
    // that holds the one draw.
    const std::vector<WorldBatch>& batches = list.opaque.empty() ? list.transparent : list.opaque;
    EXPECT_EQ(batches.front().indexCount, 12u * 6);
    EXPECT_EQ(list.worldVertices.size(), 12u * 4);
    const glm::vec3 forward = Camera::main()->transform().forward();
    for (std::size_t q = 0; q < 12; ++q) {
        const WorldVertex* v = &list.worldVertices[q * 4];
        glm::vec3 n =
            glm::normalize(glm::cross(v[1].position - v[0].position, v[2].position - v[0].position));
        // The quad's normal must be parallel to the view direction; the absolute value accepts
        // either winding.
        EXPECT_NEAR(std::abs(glm::dot(n, forward)), 1.0f, 1e-4f) << "quad " << q;
    }
    Frame(40);  // past the lifetime
    EXPECT_EQ(Build().DrawCalls(), 0);
}

TEST_F(RenderFrameTest, TextMeshLiesInThePlaneFacingTheCamera) {
    // Missing fonts fail the test instead of skipping it, so a machine without them cannot pass
    // unnoticed.
    if (!HaveFonts()) FAIL() << "Noto Sans is not installed (tools/setup.sh installs it)";
    Load({CameraAt({-4, 6, -8}, {30, 25, 0}),
          R"({"name": "Sign", "position": [1, 1, 2], "components": [{"type": "TextMesh", "text": "Mow \uf06c",
              "characterSize": 0.5, "color": [1, 1, 1, 1]}]})"});
    const DrawList& list = Build();
    ASSERT_EQ(list.transparent.size(), 1u);
    EXPECT_EQ(list.transparent[0].state.texture, kAtlasTexture);
    // The space between the word and the icon produces no quad, which leaves 4 quads of 4
    // vertices.
    ASSERT_EQ(list.worldVertices.size(), 4u * 4) << "three letters and the icon";
    const glm::vec3 forward = Camera::main()->transform().forward(), centre{1, 1, 2};
    float top = -1e9f, bottom = 1e9f;
    for (const WorldVertex& v : list.worldVertices) {
        // The offset from the object's centre has no part along the view direction, so the vertex
        // lies in the plane through the centre that faces the camera.
        EXPECT_NEAR(glm::dot(v.position - centre, forward), 0.0f, 1e-4f);
        float up = glm::dot(v.position - centre, Camera::main()->transform().up());
        top = std::max(top, up);
        bottom = std::min(bottom, up);
    }
    // Centred on the object and about a line high.
    EXPECT_GT(top, 0.0f);
    EXPECT_LT(bottom, 0.0f);
    // Character size 0.5 with a tenth to spare: the drawn glyphs may span at most 0.55.
    EXPECT_LT(top - bottom, 0.5f * 1.1f);
}

// --- UI ----------------------------------------------------------------------------------------

std::string Widget(const std::string& name, const std::string& components, const std::string& children = "",
                   const std::string& extra = "") {
    // The extra text goes in right after the name, so it must begin with a comma. Several children
    // have to be joined with commas by the caller, and an empty string leaves the member out.
    return R"({"name": ")" + name + R"(")" + extra + R"(, "components": [)" + components + "]" +
           (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}
std::string Rect(glm::vec2 size, glm::vec2 pos = glm::vec2(0.0f)) {
    return R"({"type": "RectTransform", "sizeDelta": [)" + std::to_string(size.x) + ", " +
           std::to_string(size.y) + R"(], "anchoredPosition": [)" + std::to_string(pos.x) + ", " +
           std::to_string(pos.y) + "]}";
}
std::string ImageOf(const std::string& colour, const std::string& sprite = "",
                    const std::string& extra = "") {
    // An empty sprite name makes a plain coloured rectangle. As in Widget, extra text must begin
    // with a comma.
    return R"({"type": "Image", "color": ")" + colour + R"(", "sprite": ")" + sprite + R"(")" + extra + "}";
}
std::string CanvasOf(int order) {
    return R"({"type": "Canvas", "sortingOrder": )" + std::to_string(order) + "}";
}

// The colour of each quad, in drawing order.
std::vector<std::uint32_t> QuadColours(const DrawList& list) {
    // Relies on six indices per quad and reads the colour of the first vertex; with one colour per
    // image, that stands for the whole quad.
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i + 5 < list.uiIndices.size(); i += 6)
        out.push_back(list.uiVertices[list.uiIndices[i]].color);
    return out;
}

TEST_F(RenderFrameTest, CanvasesDrawBySortingOrderAndSiblingsInHierarchyOrder) {
    // The front canvas comes first in the scene, so its red image can be drawn last by sorting
    // order alone. Inside the back canvas a child follows its parent and precedes the parent's
    // next sibling: green, blue, yellow. The inactive, the disabled and the fully clear image must
    // leave no quad.
    Load({Widget("Front", CanvasOf(5), Widget("red", Rect({100, 100}) + "," + ImageOf("#ff0000"))),
          Widget("Back", CanvasOf(-1),
                 Widget("green", Rect({300, 300}) + "," + ImageOf("#00ff00"),
                        Widget("blue", Rect({50, 50}) + "," + ImageOf("#0000ff"))) +
                     "," +
                     Widget("hidden", Rect({50, 50}) + "," + ImageOf("#ffffff"), "", R"(, "active": false)") +
                     "," +
                     Widget("off", Rect({50, 50}) + "," + ImageOf("#000000", "", R"(, "enabled": false)")) +
                     "," + Widget("clear", Rect({50, 50}) + "," + ImageOf("#ffffff00")) + "," +
                     Widget("yellow", Rect({80, 80}) + "," + ImageOf("#ffff00")))});
    const DrawList& list = Build();
    EXPECT_EQ(QuadColours(list),
              (std::vector<std::uint32_t>{PackColor({0, 1, 0, 1}), PackColor({0, 0, 1, 1}),
                                          PackColor({1, 1, 0, 1}), PackColor({1, 0, 0, 1})}));
    ASSERT_EQ(list.ui.size(), 1u) << "plain images share one draw";
    // A 100 x 100 image on the 1080 x 1920 reference is 50 pixels here, in the middle.
    const UiVertex* red = &list.uiVertices[list.uiIndices[list.uiIndices.size() - 6]];
    // Half scale makes the image 50 pixels wide, from 245 to 295 across a screen 540 wide. Its
    // four vertices lie next to each other, with the opposite corner third.
    EXPECT_FLOAT_EQ(red[0].position.x, kW / 2 - 25);
    EXPECT_FLOAT_EQ(red[0].position.y, kH / 2 - 25);
    EXPECT_FLOAT_EQ(red[2].position.x, kW / 2 + 25);
}

TEST_F(RenderFrameTest, OnlyAChangeOfSpritePictureStartsANewBatch) {
    const std::string plain = Rect({50, 50}) + "," + ImageOf("#ffffff");
    const std::string knob = Rect({50, 50}) + "," + ImageOf("#ffffff", "pics/knob");
    const std::string panel = Rect({50, 50}) + "," + ImageOf("#ffffff", "pics/panel");
    const std::string label = Rect({200, 50}) + R"(, {"type": "Text", "text": "Go", "color": "#000000"})";
    // In drawing order: plain, knob, text, knob, plain, panel, knob. Plain images and text need no
    // sprite picture and join the batch around them, so the first five widgets make one batch, and
    // the panel and the last knob one each.
    Load({Widget("UI", CanvasOf(0),
                 Widget("a", plain) + "," + Widget("b", knob) + "," + Widget("c", label) + "," +
                     Widget("d", knob) + "," + Widget("e", plain) + "," + Widget("f", panel) + "," +
                     Widget("g", knob))});
    const DrawList& list = Build();
    ASSERT_EQ(list.ui.size(), 3u);
    const int knobId = builder.images().Find("pics/knob"), panelId = builder.images().Find("pics/panel");
    EXPECT_EQ(list.ui[0].sprite, knobId);
    EXPECT_EQ(list.ui[1].sprite, panelId);
    EXPECT_EQ(list.ui[2].sprite, knobId);
    // Batches follow one another in the index array without a gap.
    EXPECT_EQ(list.ui[0].firstIndex + list.ui[0].indexCount, list.ui[1].firstIndex);
}

TEST_F(RenderFrameTest, UiTextIsPixelSharpAtRestAndScalesWithoutANewLayout) {
    if (!HaveFonts()) FAIL() << "Noto Sans is not installed (tools/setup.sh installs it)";
    // At half scale the label is 300.5 x 60.5 pixels with its centre off the pixel grid by 0.25
    // and 0.125, so glyph corners would fall between pixels unless they were rounded.
    Load({Widget(
        "UI", CanvasOf(0),
        Widget("label", Rect({601, 121}, {0.5f, 0.25f}) +
                            R"(, {"type": "Text", "text": "Score 120 \u0436\u00e9", "fontSize": 41})"))});
    const DrawList& first = Build();
    ASSERT_FALSE(first.uiVertices.empty());
    for (const UiVertex& v : first.uiVertices) {
        EXPECT_EQ(v.mode, float(UiMode::Glyph));
        EXPECT_EQ(v.position.x, std::round(v.position.x));
        EXPECT_EQ(v.position.y, std::round(v.position.y));
    }
    // A copy, because the next build may reuse the list behind the reference.
    const std::vector<UiVertex> atRest = first.uiVertices;
    // A pulsing button: the label grows by a fifth about its centre, with the same layout.
    FindByPath("UI/label")->transform().SetLocalScale(glm::vec3(1.2f));
    const DrawList& scaled = Build();
    // The count covers the latest build alone; zero means the kept layout was scaled.
    EXPECT_EQ(builder.text().Layouts(), 0);
    ASSERT_EQ(scaled.uiVertices.size(), atRest.size());
    const glm::vec2 centre{kW / 2 + 0.25f, kH / 2 + 0.125f};
    for (std::size_t i = 0; i < atRest.size(); ++i) {
        glm::vec2 want = centre + (atRest[i].position - centre) * 1.2f;
        // Rounding at rest shifts a vertex by up to 0.5 pixel, which the scale turns into 0.6, so
        // 0.75 leaves a little room.
        EXPECT_NEAR(scaled.uiVertices[i].position.x, want.x, 0.75f);
        EXPECT_NEAR(scaled.uiVertices[i].position.y, want.y, 0.75f);
    }
}

TEST_F(RenderFrameTest, RichTextTagsAreNeverDrawnAndABoldSpanDrawsBold) {
    if (!HaveFonts()) FAIL() << "Noto Sans is not installed (tools/setup.sh installs it)";
    // Glyph quads and their drawn width for one label.
    auto drawn = [&](const std::string& text, bool rich) {
        Load({Widget("UI", CanvasOf(0),
                     Widget("label", Rect({800, 120}) + R"(, {"type": "Text", "fontSize": 60, "text": ")" +
                                         text + R"(", "richText": )" + (rich ? "true" : "false") + "}"))});
        // Held as a pointer so that the second build can take the place of the first. The result
        // is returned by value and stays valid when the next call loads another scene.
        const DrawList* list = &Build();
        if (list->uiVertices.empty()) list = &Build();  // the atlas grew in the first frame
        float lo = 1e9f, hi = -1e9f;
        for (const UiVertex& v : list->uiVertices) {
            lo = std::min(lo, v.position.x);
            hi = std::max(hi, v.position.x);
        }
        return std::pair{list->uiVertices.size() / 4, hi - lo};
    };
    const auto plain = drawn("policy", true);
    const auto bold = drawn("<b>policy</b>", true);
    const auto off = drawn("<b>policy</b>", false);
    // The word has six letters, so any quad beyond six would belong to a tag.
    EXPECT_EQ(plain.first, 6u);
    EXPECT_EQ(bold.first, 6u) << "no glyph of a tag";
    EXPECT_EQ(off.first, 6u) << "tags are taken out when rich text is off";
    EXPECT_GT(bold.second, plain.second + 1.0f) << "the bold span is drawn with the bold face";
    // With rich text off the label must match the untagged one in width as well: the tags are gone
    // and no bold is left behind.
    EXPECT_FLOAT_EQ(off.second, plain.second);
}

TEST_F(RenderFrameTest, TextIsLaidOutAgainOnlyWhenItChangedOrTheAtlasWasRebuilt) {
    if (!HaveFonts()) FAIL() << "Noto Sans is not installed (tools/setup.sh installs it)";
    // Three texts in all, one in the world and two on the canvas, which is where the 3 layouts of
    // a full pass come from.
    Load({CameraAt({0, 0, -10}),
          R"({"name": "Sign", "components": [{"type": "TextMesh", "text": "Hello", "characterSize": 1}]})",
          Widget("UI", CanvasOf(0),
                 Widget("a", Rect({400, 80}) + R"(, {"type": "Text", "text": "Time 1:00"})") + "," +
                     Widget("b", Rect({400, 80}, {0, 200}) + R"(, {"type": "Text", "text": "Level 3"})"))});
    struct Step {
        const char* what;
        std::function<void()> change;
        int layouts;
    };
    // Null until the first build; the reset step captures the variable by reference and so sees
    // the pointer stored by the loop before it.
    GlyphAtlas* atlas = nullptr;
    const Step steps[] = {
        {"first frame", [] {}, 3},
        {"nothing changed", [] {}, 0},
        {"one label's text", [&] { FindByPath("UI/a")->GetComponent<Text>()->text = "Time 0:59"; }, 1},
        {"a label moved",
         [&] {
             FindByPath("UI/b")->GetComponent<RectTransform>()->SetAnchoredPosition({0, 100});
         },
         0},
        {"the atlas rebuilt", [&] { atlas->Reset(); }, 3},
        {"settled again", [] {}, 0},
    };
    // The steps depend on their order, since each count is measured against what the builder kept
    // from the step before. Moving a label costs no layout, but a rebuilt atlas costs all three,
    // as the glyphs' old places in it no longer hold.
    for (const Step& s : steps) {
        s.change();
        const DrawList& list = Build();
        atlas = builder.text().atlas();
        EXPECT_EQ(builder.text().Layouts(), s.layouts) << s.what;
        EXPECT_FALSE(list.uiVertices.empty()) << s.what;
    }
}

}  // namespace
}  // namespace mower
