// Render data as scenes use it: primitives and model files, mesh checks, materials by name,
// trails and particle bursts stepped on game time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/engine_fixture.h"
#include "engine/core/render/primitives.h"
#include "engine/core/scene_data.h"
#include "platform/random.h"
#include "platform/render.h"

namespace mower {
namespace {

using test::EngineTest;

// Shared by the render tests. Each test writes its scene as JSON and loads it, so components get
// their settings through the same data path a game scene uses.
class RenderTest : public EngineTest {
protected:
    // The text in roots is spliced into the JSON array as it stands, so it may hold several
    // objects separated by commas. The result is whatever FindByPath gives for first, and the
    // callers use it without a null check, so the path must name an object in that text.
    GameObject* Load(const std::string& roots, const std::string& first) {
        WriteScene("Render", R"({"roots": [)" + roots + "]}");
        LoadNow("Render");
        return FindByPath(first);
    }
    // Reads the value through the type's field table and not the C++ member, so a check also
    // proves the field is exposed to data. An unknown name gives a marker text, which makes a
    // comparison fail with a readable message instead of a crash.
    static std::string Field(Component* c, const std::string& name) {
        const FieldDesc* f = c->typeInfo().FindField(name);
        return f ? FormatField(*f, c) : "<no field " + name + ">";
    }
};

class PrimitiveShapes : public RenderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PrimitiveShapes, AreUnitSizedFlatShadedAndFaceOutward) {
    GameObject* go =
        Load(std::string(R"({"name": "Shape", "components": [{"type": "MeshFilter", "mesh": ")") +
                 GetParam() + R"("}, {"type": "MeshRenderer"}]})",
             "Shape");
    // Holding the shared_ptr keeps the common mesh alive after the filter switches to its own copy
    // below, where it is checked again.
    std::shared_ptr<Mesh> mesh = go->GetComponent<MeshFilter>()->sharedMesh();
    ASSERT_NE(mesh, nullptr);
    // An empty mesh would pass the loop below without a single check.
    ASSERT_GT(mesh->triangleCount(), 0u);
    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    const auto& t = mesh->triangles();
    ASSERT_EQ(n.size(), v.size());
    ASSERT_EQ(mesh->uv().size(), v.size());
    const bool flat = std::string(GetParam()) == "plane";
    for (std::size_t i = 0; i < t.size(); i += 3) {
        glm::vec3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
        // The order of the corners sets the direction: (0,0,0), (0,0,1), (1,0,0) gives the cross
        // product (0,1,0), which is up. A triangle with no area would normalise to NaN and fail
        // the comparisons.
        glm::vec3 face = glm::normalize(glm::cross(b - a, c - a));
        // Flat: the three corners carry the face's own normal, and the winding agrees with it.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(glm::distance(n[t[i + k]], face), 0.0f, 1e-4f) << "triangle " << i / 3;
        // The solids are convex and surround the origin, so an outward face has a positive dot
        // product with its own centroid. The plane passes through the origin, where that product
        // is zero, so it is checked for facing straight up instead.
        glm::vec3 centroid = (a + b + c) / 3.0f;
        if (flat)
            EXPECT_NEAR(face.y, 1.0f, 1e-6f);
        else
            EXPECT_GT(glm::dot(face, centroid), 0.0f) << "triangle " << i / 3 << " faces inward";
    }
    const Bounds& b = mesh->bounds();
    EXPECT_NEAR(b.max.x, 0.5f, 1e-4f);
    EXPECT_NEAR(b.min.z, -0.5f, 1e-3f);
    EXPECT_NEAR(b.max.y, flat ? 0.0f : 0.5f, 1e-4f);
    // Every filter naming the shape shares one mesh; a filter's own copy leaves the others alone.
    auto* filter = go->GetComponent<MeshFilter>();
    // Asking for the filter's own mesh also puts that copy in place of the shared one, which is
    // why sharedMesh returns it at the end. The new id keeps the two apart.
    Mesh* own = filter->ownMesh();
    EXPECT_NE(own, mesh.get());
    EXPECT_NE(own->id(), mesh->id());
    own->Clear();
    EXPECT_GT(mesh->triangleCount(), 0u);
    EXPECT_EQ(filter->sharedMesh().get(), own);
}

INSTANTIATE_TEST_SUITE_P(Names, PrimitiveShapes,
                         ::testing::Values("cube", "cylinder", "sphere", "plane", "cone"));

TEST_F(RenderTest, MeshRefusesListsThatDoNotFitAndCountsEveryChange) {
    Mesh m;
    m.name = "patch";
    // Four corners of a unit square on the ground. Both triangles, 0-1-2 and 2-1-3, wind so that
    // they face up, which the recalculated normals confirm.
    m.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}});
    m.SetTriangles({0, 1, 2, 2, 1, 3});
    // Taken after the valid setup, so the three refused calls must leave this number as it is.
    auto before = m.version();

    m.SetTriangles({0, 1, 4});  // index past the end
    m.SetTriangles({0, 1});     // not a whole triangle
    m.SetNormals({{0, 1, 0}});  // one normal for four vertices
    auto log = Log::TakeCaptured();
    EXPECT_TRUE(LogHas(log, "triangle index 4 past the 4 vertices"));
    EXPECT_TRUE(LogHas(log, "not a whole number of triangles"));
    EXPECT_TRUE(LogHas(log, "1 normals for 4 vertices"));
    EXPECT_EQ(m.version(), before) << "a refused change is no change";
    EXPECT_EQ(m.triangleCount(), 2u);

    m.RecalculateNormals();
    EXPECT_GT(m.version(), before);
    for (const glm::vec3& n : m.normals()) EXPECT_NEAR(n.y, 1.0f, 1e-6f);
    EXPECT_EQ(m.bounds().max, glm::vec3(1, 0, 1));
    // Fewer vertices: the lists and triangles that no longer fit go with them.
    m.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
    // Three vertices remain, so four normals no longer match. Triangle 2-1-3 needs index 3, and
    // the whole triangle list is dropped with it, even though 0-1-2 would still fit.
    EXPECT_TRUE(m.normals().empty());
    EXPECT_EQ(m.triangleCount(), 0u);
    // The bounds follow the remaining vertices: x reaches 1 at (1,0,0) and z reaches 1 at (0,0,1),
    // so the corner stays the same.
    EXPECT_EQ(m.bounds().max, glm::vec3(1, 0, 1));
    // Dropping stale lists is part of a valid change and logs nothing, unlike a refusal.
    EXPECT_TRUE(Log::TakeCaptured().empty());
}

TEST_F(RenderTest, ModelFilesBuildColouredMeshesAndSkipBadParts) {
    // Two good parts, then two bad ones that must be skipped without losing the rest. Scale may be
    // a single number or three, and colour an array or a hex string.
    WriteResource("models/House.json", R"({"parts": [
        {"primitive": "cube", "position": [0, 0.5, 0], "scale": [2, 1, 2], "color": [1, 0, 0]},
        {"primitive": "cone", "position": [0, 1.5, 0], "scale": 2, "color": "#804020"},
        {"primitive": "pyramid"},
        {"primitive": "cube", "position": "up"}]})");
    GameObject* go = Load(R"({"name": "House", "position": [10, 0, 0], "scale": 2,
        "components": [{"type": "MeshFilter", "mesh": "House"}, {"type": "MeshRenderer"}]},
        {"name": "Ghost", "components": [{"type": "MeshFilter", "mesh": "Nope"}, {"type": "MeshRenderer"}]})",
                          "House");
    auto log = Log::TakeCaptured();
    EXPECT_TRUE(LogHas(log, "unknown primitive \"pyramid\""));
    // Parts are counted from zero, so this is the fourth one, whose position is a string.
    EXPECT_TRUE(LogHas(log, "part 3"));
    EXPECT_TRUE(LogHas(log, "missing mesh Nope"));

    std::shared_ptr<Mesh> mesh = go->GetComponent<MeshFilter>()->sharedMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_GT(mesh->vertices().size(), MakePrimitive("cube")->vertices().size());
    ASSERT_EQ(mesh->colors().size(), mesh->vertices().size());
    // Parts are appended in file order, so the first vertex belongs to the red cube and the last
    // to the cone, whose red 0x80 is 128.
    EXPECT_EQ(mesh->colors().front(), (Color{1, 0, 0, 1}));
    EXPECT_NEAR(mesh->colors().back().r, 128 / 255.0f, 1e-6f);
    // The model spans x -1..1 and y 0..2.5; the object doubles it and stands at x = 10.
    Bounds world = go->GetComponent<MeshRenderer>()->bounds();
    // The cube reaches 0.5 * 2 = 1 either side in the model, doubled to 2 by the object, so 10 - 2
    // = 8 and 10 + 2 = 12. The cone's tip is at 1.5 + 0.5 * 2 = 2.5, doubled to 5.
    EXPECT_NEAR(world.min.x, 8.0f, 1e-4f);
    EXPECT_NEAR(world.max.x, 12.0f, 1e-4f);
    EXPECT_NEAR(world.min.y, 0.0f, 1e-4f);
    EXPECT_NEAR(world.max.y, 5.0f, 1e-4f);
    // A missing mesh draws nothing and is never seen.
    EXPECT_TRUE(FindByPath("Ghost")->GetComponent<MeshRenderer>()->bounds().IsEmpty());
}

TEST_F(RenderTest, MaterialsComeByNameAndTheSeeThroughSwapKeepsTheTexture) {
    WriteResource("materials/Wood.json",
                  R"({"color": "#8B5A2B", "texture": "wood", "textureScale": [2, 2]})");
    WriteResource("materials/touming.json", R"({"color": [1, 1, 1, 0.35], "seeThrough": true, "shine": 3})");
    WriteResource("materials/toumingOff.json", R"({"color": [1, 1, 1, 1]})");
    GameObject* go = Load(R"({"name": "Barn", "components": [{"type": "MeshFilter", "mesh": "cube"},
        {"type": "MeshRenderer", "materials": ["Wood"]},
        {"type": "TrailRenderer", "material": "Nope"}, {"type": "ParticleSystem", "material": "Nope"}]})",
                          "Barn");
    auto log = Log::TakeCaptured();
    // The trail and the particle system both name the missing material, yet it is reported once.
    EXPECT_EQ(std::count_if(
                  log.begin(), log.end(),
                  [](const LogLine& l) { return l.text.find("missing material Nope") != std::string::npos; }),
              1)
        << "one line per missing name";
    auto* r = go->GetComponent<MeshRenderer>();
    ASSERT_EQ(r->materials.size(), 1u);
    EXPECT_EQ(r->material().name, "Wood");
    EXPECT_NEAR(r->material().color.r, 0x8B / 255.0f, 1e-6f);
    EXPECT_EQ(r->material().mainTextureScale, glm::vec2(2, 2));
    EXPECT_EQ(Field(go->GetComponent<TrailRenderer>(), "material"), "none");

    // What the camera ray does to an object in front of it, and back.
    std::string kept = r->material().mainTexture;
    // SetMaterial replaces the whole material, and this one names no texture, so the texture name
    // has to be copied out before the call and written back after it.
    r->SetMaterial(Material::Load("touming"));
    r->material().mainTexture = kept;
    EXPECT_TRUE(r->material().seeThrough);
    // The file never sets this flag; it gives only seeThrough and an alpha of 0.35.
    EXPECT_TRUE(r->material().transparent);
    EXPECT_EQ(r->material().mainTexture, "wood");
    EXPECT_TRUE(LogHas(Log::TakeCaptured(), "unknown key \"shine\""));
    r->SetMaterial(Material::Load("toumingOff"));
    r->material().mainTexture = kept;
    EXPECT_FALSE(r->material().seeThrough);
    EXPECT_EQ(r->material().color.a, 1.0f);

    // A copy of the live object carries its materials.
    GameObject* copy = Instantiate(go);
    // Compared by value, so the texture written back at run time must be in the copy too, not just
    // what the material file holds.
    EXPECT_EQ(copy->GetComponent<MeshRenderer>()->material(), r->material());
}

TEST_F(RenderTest, TrailsLayPointsAsTheObjectMovesAndForgetOldOnes) {
    GameObject* go = Load(R"({"name": "Mower", "components": [
        {"type": "TrailRenderer", "time": 1, "startWidth": 1.5, "endWidth": 0.5, "minVertexDistance": 0.5}]})",
                          "Mower");
    auto* trail = go->GetComponent<TrailRenderer>();
    for (int i = 0; i < 60; ++i) {
        go->transform().SetLocalPosition(go->transform().localPosition() + glm::vec3(0.1f, 0, 0));
        Frame();
    }
    // 60 steps of 0.1 cover 6 units in about one second, so points at least 0.5 apart number about
    // ten. Eight leaves room for rounding and ageing.
    ASSERT_GE(trail->positionCount(), 8);
    for (std::size_t i = 1; i < trail->points().size(); ++i)
        EXPECT_GE(glm::distance(trail->points()[i].position, trail->points()[i - 1].position), 0.5f - 1e-4f);
    EXPECT_GE(Time::time() - trail->points().front().laidAt, 0.0) << "oldest first";
    EXPECT_LT(Time::time() - trail->points().front().laidAt, 1.0) << "points live one second";
    Bounds b = trail->bounds();
    // The last point laid can lag behind the object by almost the minimum distance, yet the bounds
    // must still take in where the object is now.
    EXPECT_TRUE(b.Contains(go->transform().position()));
    EXPECT_FLOAT_EQ(trail->WidthAt(0), 1.5f);
    // Halfway between 1.5 and 0.5 is 1.0. Past the end the width holds at the end value and does
    // not go on shrinking.
    EXPECT_FLOAT_EQ(trail->WidthAt(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(trail->WidthAt(5), 0.5f);

    // Standing still, the old points age out; only the one under the mower is left.
    Frame(90);
    EXPECT_EQ(trail->positionCount(), 1);
    trail->emitting = false;
    // 61 frames is just over the one second a point lives, so with emitting off even the last one
    // expires.
    Frame(61);
    EXPECT_EQ(trail->positionCount(), 0);
    EXPECT_TRUE(trail->bounds().IsEmpty());
    trail->emitting = true;
    Frame();
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(RenderTest, ParticleBurstsPlayForTheirLifetimeOnGameTime) {
    GameObject* go = Load(R"({"name": "Boom", "position": [0, 1, 0], "components": [
        {"type": "ParticleSystem", "count": 8, "lifetime": 0.5, "speed": 4, "gravity": 10}]},
        {"name": "Grass", "components": [{"type": "ParticleSystem", "playOnAwake": true}]},
        {"name": "Off", "active": false, "components": [{"type": "ParticleSystem"}]})",
                          "Boom");
    auto* ps = go->GetComponent<ParticleSystem>();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(FindByPath("Grass")->GetComponent<ParticleSystem>()->isPlaying()) << "played when created";
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(Field(ps, "isPlaying"), "true");
    // The whole burst exists as soon as Play returns, before any frame has run.
    ASSERT_EQ(ps->particles().size(), 8u);
    Frame(15);
    EXPECT_TRUE(ps->isPlaying());
    for (const auto& p : ps->particles()) {
        EXPECT_NEAR(p.age, 0.25f, 1e-4f);
        // 15 frames are 0.25 seconds. At speed 4 a particle covers 1 unit, and gravity takes back
        // about 0.31 at most, which leaves more than 0.5 even for one going straight up.
        EXPECT_GT(glm::distance(p.position, glm::vec3(0, 1, 0)), 0.5f);
        // The fastest upward speed left is 4 - 10 * 0.25 = 1.5, below the limit of 2.
        EXPECT_LT(p.velocity.y, 4.0f - 2.0f) << "gravity pulls them down";
    }
    ps->Play();  // a second burst adds to the first and keeps it playing
    EXPECT_EQ(ps->particles().size(), 16u);
    // The second burst is the younger one and needs 0.5 seconds, or 30 frames; one more frame puts
    // both past their lifetime.
    Frame(31);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->particles().empty());

    // A paused game holds the burst.
    ps->Play();
    Time::SetTimeScale(0);
    // Twice the burst's lifetime in frames, so only the stopped game time can keep it playing.
    Frame(60);
    EXPECT_TRUE(ps->isPlaying());
    Time::SetTimeScale(1);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());

    // An effect on an inactive object stays off; deactivating one stops it.
    GameObject* off = World::Get().AllObjects().back();
    ASSERT_EQ(off->name(), "Off");
    off->GetComponent<ParticleSystem>()->Play();
    EXPECT_FALSE(off->GetComponent<ParticleSystem>()->isPlaying());
    ps->Play();
    go->SetActive(false);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(RenderTest, EffectsNeverShiftTheGamesRandomDraws) {
    GameObject* go =
        Load(R"({"name": "Boom", "components": [{"type": "ParticleSystem", "count": 50}]})", "Boom");
    // Seeding comes after loading, so draws made while the scene loads cannot matter. The same
    // seed must give the same first number with or without a burst of 50 particles and three
    // frames in between; one draw from the game's generator would shift it.
    Random::Seed(42);
    int a = Random::Range(0, 1000000);
    Random::Seed(42);
    go->GetComponent<ParticleSystem>()->Play();
    Frame(3);
    EXPECT_EQ(Random::Range(0, 1000000), a);
}

}  // namespace
}  // namespace mower
