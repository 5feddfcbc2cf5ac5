// Scenes and templates from data: load order, survivors, background loads, copies, bad data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/engine_fixture.h"

namespace mower {

// Loads small JSON scenes written to a resources folder and checks the objects, references and log
// lines that come out of them. A probe component takes its fields from the data and adds a line to
// one shared trace from Awake, Start and OnDestroy, so a test can check order by position in the
// trace. The fixture empties the trace and writes the scenes "First" and "Second" ahead of each
// test. Tests then load by name, step frames, and look objects up by path or drain the captured
// log; a plain load needs a frame to take effect.
std::vector<std::string>& SceneTrace() {
    static std::vector<std::string> trace;
    return trace;
}

// A component with one field of each kind the data can set.
class Probe : public Component {
    MOWER_COMPONENT(Probe, Component)
public:
    enum class Kind { Grass, House, Car };
    int count = 0;
    float speed = 0;
    bool on = false;
    std::string text;
    glm::vec3 offset{0};
    Color tint;
    Kind kind = Kind::Grass;
    // Tests false once its object is destroyed, which the survivor test relies on; a raw pointer
    // could not tell.
    Ref<GameObject> target;
    Ref<Probe> peer;
    TemplateRef spawn;
    std::vector<int> table;
    std::vector<Ref<GameObject>> points;
    static inline Ref<Probe> Instance;
    static inline int classCounter = 3;

    // These strings are the keys a scene may use for the component; a misspelt one such as "cuont"
    // is logged as having no field. The names for kind follow the enum's order: "House" is second
    // in both and reads as Kind::House.
    static void Reflect(TypeBuilder<Probe>& t) {
        t.Field("count", &Probe::count)
            .Field("speed", &Probe::speed)
            .Field("on", &Probe::on)
            .Field("text", &Probe::text)
            .Field("offset", &Probe::offset)
            .Field("tint", &Probe::tint)
            .Field("kind", &Probe::kind, {"Grass", "House", "Car"})
            .Field("target", &Probe::target)
            .Field("peer", &Probe::peer)
            .Field("spawn", &Probe::spawn)
            .Field("table", &Probe::table)
            .Field("points", &Probe::points)
            .Static("classCounter", &Probe::classCounter);
    }
    // The target's name goes into the trace line so the trace itself shows whether references were
    // resolved by then: "A.Awake target=child" for A, "C.Awake target=none" for C, whose data
    // gives no target.
    void Awake() override {
        RegisterInstance(this);
        // Fields and references are in place before Awake.
        SceneTrace().push_back(name() + ".Awake target=" + (target ? target->name() : "none"));
    }
    void Start() override { SceneTrace().push_back(name() + ".Start"); }
    void OnDestroy() override { SceneTrace().push_back(name() + ".OnDestroy"); }
};
MOWER_REGISTER(Probe)

namespace {

class SceneTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The trace is a static that outlives a test, and lines left by an earlier one would break
        // checks such as the one on its first entry.
        SceneTrace().clear();
        // The bare "@" stands for the root of whichever copy the component ends up in. The count
        // of 2 is what a copy shows when nothing overrides it.
        WriteResource("Prefabs/pickup.json", R"({"name": "pickup", "tag": "obj", "children": [
            {"name": "model", "components": [{"type": "Probe", "count": 2, "target": "@"}]}]})");
        // A comes first yet refers to B and B/child further down, so references can only be
        // resolved once the later objects exist; the child is inactive and must still be found.
        // The last root copies the template, and its "set" key reads as child path, component type
        // and field, putting 9 over the template's 2.
        WriteScene("First", R"({"roots": [
            {"name": "A", "components": [{"type": "Probe", "count": 5, "speed": 2.5, "on": true,
              "text": "hello", "offset": [1, 2, 3], "tint": "#ff000080", "kind": "House",
              "target": "@B/child", "peer": "@B", "spawn": "Prefabs/pickup",
              "table": [10, 20, 30], "points": ["@B", "@B/child"]}]},
            {"name": "B", "components": [{"type": "Probe"}], "children": [{"name": "child", "active": false}]},
            {"template": "Prefabs/pickup", "name": "placed", "position": [4, 0, 5],
             "set": {"model:Probe.count": 9}}
        ]})");
        WriteScene("Second", R"({"roots": [{"name": "C", "components": [{"type": "Probe"}]}]})");
        WriteScene("scene_list_dummy", R"({"roots": []})");
        // The position in this list is the build index: "First" is 0, and the count is 2 although
        // a third scene file exists.
        WriteResource("scenes/build.json", R"(["First", "Second"])");
    }
};

TEST_F(SceneTest, DataSetsEveryFieldKindAndResolvesReferencesBeforeAwake) {
    LoadNow("First");
    GameObject* a = FindByPath("A");
    // Stops the test here on a failed lookup, before the pointer is used.
    ASSERT_NE(a, nullptr);
    Probe* p = a->GetComponent<Probe>();
    EXPECT_EQ(p->count, 5);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_TRUE(p->on);
    EXPECT_EQ(p->text, "hello");
    EXPECT_EQ(p->offset, glm::vec3(1, 2, 3));
    // The last two hex digits are the alpha: 0x80 is 128, so 128 / 255, about 0.502.
    EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(p->kind, Probe::Kind::House);
    EXPECT_EQ(p->target->Path(), "B/child");
    EXPECT_EQ(p->peer->gameObject()->name(), "B");
    EXPECT_TRUE(p->spawn);
    EXPECT_EQ(p->table, (std::vector<int>{10, 20, 30}));
    ASSERT_EQ(p->points.size(), 2u);
    EXPECT_EQ(p->points[1]->name(), "child");
    EXPECT_EQ(SceneTrace().front(), "A.Awake target=child");
    // Template copy placed by the scene, with an override and its own root reference.
    GameObject* placed = FindByPath("placed");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->tag(), "obj");
    EXPECT_EQ(placed->transform().position(), glm::vec3(4, 0, 5));
    Probe* model = placed->Find("model")->GetComponent<Probe>();
    EXPECT_EQ(model->count, 9);
    // The reference has to land on the placed copy's own root, even though the scene renamed it
    // from "pickup" to "placed".
    EXPECT_EQ(model->target.Get(), placed);
}

TEST_F(SceneTest, LoadReplacesTheSceneAndKeepsSurvivors) {
    LoadNow("First");
    GameObject* keep = FindByPath("B");
    DontDestroyOnLoad(keep);
    // Held as references because A is destroyed by the load, after which only a reference can be
    // asked whether its object is still there.
    Ref<GameObject> a = FindByPath("A"), b = keep;
    // Drops the lines from loading "First", leaving only what the switch itself causes.
    SceneTrace().clear();
    SceneManager::LoadScene("Second");
    EXPECT_EQ(SceneManager::ActiveSceneName(), "First")
        << "a direct load takes effect at the end of the frame";
    Frame();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
    EXPECT_FALSE(a);
    EXPECT_TRUE(b) << "survivors outlive scene loads";
    // Old scene's objects go down before the new scene's wake, and Start comes a frame later.
    auto pos = [&](const std::string& s) { return std::find(SceneTrace().begin(), SceneTrace().end(), s); };
    EXPECT_LT(pos("A.OnDestroy"), pos("C.Awake target=none"));
    // A line not in the trace is found at end(), so this says Start has not run yet. The lookup
    // takes begin and end afresh on each call, as the trace may have grown in between.
    EXPECT_EQ(pos("C.Start"), SceneTrace().end());
    Frame();
    EXPECT_NE(pos("C.Start"), SceneTrace().end());
    EXPECT_EQ(SceneManager::SceneNameByBuildIndex(0), "First");
    EXPECT_EQ(SceneManager::SceneCountInBuildSettings(), 2);
}

// A scene loaded again is built from the kept parse, the same objects from the same data; a
// file written since (without telling the resources) is read afresh.
TEST_F(SceneTest, ASceneLoadedAgainIsTheSameUntilItsFileChanges) {
    LoadNow("First");
    // Going through another scene tears "First" down, so the next load has to build its objects
    // again.
    LoadNow("Second");
    LoadNow("First");
    ASSERT_NE(FindByPath("A"), nullptr);
    EXPECT_EQ(FindByPath("A")->GetComponent<Probe>()->count, 5);
    // The override must be applied again on the rebuild; without it the count would be the
    // template's 2.
    EXPECT_EQ(FindByPath("placed")->Find("model")->GetComponent<Probe>()->count, 9);
    // Rewritten in place: another size, and a later write time even where the size were equal.
    std::ofstream(dir_ / "scenes" / "First.json")
        << R"({"roots": [{"name": "A2", "components": [{"type": "Probe", "count": 6}]}]})";
    LoadNow("First");
    EXPECT_EQ(FindByPath("A"), nullptr);
    ASSERT_NE(FindByPath("A2"), nullptr);
    EXPECT_EQ(FindByPath("A2")->GetComponent<Probe>()->count, 6);
    // A file gone is a failed load, not the kept copy.
    std::filesystem::remove(dir_ / "scenes" / "Second.json");
    // "Second" was loaded earlier in this test, so a kept parse could have hidden the missing
    // file. The failed load leaves the current scene in place.
    SceneManager::LoadScene("Second");
    Frame();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "First");
}

TEST_F(SceneTest, BackgroundLoadWaitsForPermission) {
    LoadNow("First");
    auto op = SceneManager::LoadSceneAsync("Second");
    // Without permission the load stops at a progress of 0.9 and is not done, however ready it is;
    // five frames give it time to go further if it wrongly could. Once allowed, one frame
    // completes the switch.
    op->allowSceneActivation = false;
    Frame(5);
    EXPECT_FALSE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "First");
    op->allowSceneActivation = true;
    Frame();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
}

TEST_F(SceneTest, TemplateCopiesAreIndependentTrees) {
    LoadNow("First");
    TemplateRef t = Resources::LoadTemplate("Prefabs/pickup");
    GameObject* parent = FindByPath("B");
    GameObject* one = Instantiate(t, parent);
    // glm's quaternion constructor takes w first, so this is no rotation. The parent B has no
    // position in the data and sits at the origin, so the world position checked below equals the
    // one passed in.
    GameObject* two = Instantiate(t, glm::vec3(1, 0, 2), glm::quat(1, 0, 0, 0), parent);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->parent(), parent);
    EXPECT_NE(one->Find("model"), two->Find("model"));
    EXPECT_EQ(one->Find("model")->GetComponent<Probe>()->target.Get(), one);
    EXPECT_EQ(two->transform().position(), glm::vec3(1, 0, 2));
    one->Find("model")->GetComponent<Probe>()->count = 42;
    EXPECT_EQ(two->Find("model")->GetComponent<Probe>()->count, 2);
    GameObject* copy = Instantiate(one);
    EXPECT_EQ(copy->Find("model")->GetComponent<Probe>()->count, 42) << "live copies carry field values";
}

// Templates are parsed at their first copy: one a scene names but never copies costs no parse,
// and a broken one is reported, with its place, once, when a copy is asked for.
TEST_F(SceneTest, ABrokenTemplateIsReportedOnceAtItsFirstCopy) {
    WriteResource("Prefabs/broken.json", "{\"name\": \"b\",\n  \"children\": [,]}");
    // Valid JSON, but an array where a template has to be an object, so it counts as malformed
    // too.
    WriteResource("Prefabs/list.json", "[1, 2]");
    LoadNow("First");
    // Taking the captured lines also empties them, so each later check sees only what was logged
    // since.
    Log::TakeCaptured();
    for (const char* name : {"Prefabs/broken", "Prefabs/list"}) {
        TemplateRef t = Resources::LoadTemplate(name);
        EXPECT_TRUE(Log::TakeCaptured().empty()) << "nothing is parsed before a copy";
        EXPECT_EQ(Instantiate(t), nullptr);
        const auto lines = Log::TakeCaptured();
        EXPECT_TRUE(LogHas(lines, std::string("malformed template ") + name + ".json")) << name;
        // A second request still gives null but logs nothing more, as the failure was already
        // reported.
        EXPECT_EQ(Instantiate(Resources::LoadTemplate(name), FindByPath("B")), nullptr);
        EXPECT_FALSE(LogHas(Log::TakeCaptured(), "malformed")) << "reported once: " << name;
    }
    // Copied from a scene the same way: the rest of the scene loads.
    WriteScene("WithBroken", R"({"roots": [{"template": "Prefabs/broken"}, {"name": "kept"}]})");
    // Makes the template forget that it was already reported; otherwise the scene load below would
    // have no line to show.
    Resources::ClearCache();
    LoadNow("WithBroken");
    EXPECT_NE(FindByPath("kept"), nullptr);
    EXPECT_TRUE(LogHas(Log::TakeCaptured(), "Prefabs/broken.json: line 2, column"));
}

// One malformed scene and a piece of text its log must contain. The name becomes part of the
// test's name, so it has to be unique and made of letters, digits and underscores.
struct BadData {
    const char* name;
    const char* scene;
    const char* expectInLog;
};

// Builds on the scene fixture so that "First" and the pickup template exist for each case.
class MalformedScene : public SceneTest, public ::testing::WithParamInterface<BadData> {};

TEST_P(MalformedScene, LogsThePlaceAndKeepsGoing) {
    WriteScene("Bad", GetParam().scene);
    LoadNow("First");
    Log::TakeCaptured();
    SceneManager::LoadScene("Bad");
    // Applies the requested load at once instead of at the end of a frame; the frame after it lets
    // the resulting scene run.
    World::Get().ApplyLoadNow();
    Frame();
    auto lines = Log::TakeCaptured();
    EXPECT_TRUE(LogHas(lines, GetParam().expectInLog)) << "log lacks: " << GetParam().expectInLog;
    // Stricter than finding the expected text: a single warning or info line among those captured
    // fails the case.
    for (auto& l : lines) EXPECT_EQ(l.level, LogLevel::Error) << l.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedScene,
    ::testing::Values(
        BadData{"syntax", "{\"roots\": [\n  {\"name\": \"x\",,}\n]}", "line 2, column"},
        BadData{"no_roots", "{\"objects\": []}", "\"roots\" array"},
        BadData{"unknown_type", R"({"roots": [{"name": "x", "components": [{"type": "Nope"}]}]})",
                "unknown component type \"Nope\""},
        BadData{"unknown_field",
                R"({"roots": [{"name": "x", "components": [{"type": "Probe", "cuont": 1}]}]})",
                "no field \"cuont\""},
        BadData{"wrong_type",
                R"({"roots": [{"name": "x", "components": [{"type": "Probe", "count": "five"}]}]})",
                "wrong type"},
        BadData{"dangling_ref",
                R"({"roots": [{"name": "x", "components": [{"type": "Probe", "target": "@nowhere"}]}]})",
                "@nowhere names no object"},
        BadData{"missing_template", R"({"roots": [{"template": "Prefabs/none"}]})", "Prefabs/none.json"}),
    [](const auto& info) { return std::string(info.param.name); });

// A position or scale that does not read whole is not applied in part.
TEST_F(SceneTest, ABadPositionOrScaleLeavesTheTransformAsItWas) {
    // Each vector of p has good numbers around or before the bad item, so applying it in part
    // would show as a 1, 3 or 2 in the transform. A single number for scale, as in q, fills all
    // three axes.
    WriteScene("Half", R"({"roots": [{"name": "p", "position": [1, "x", 3], "scale": [2, 2, null]},
                                      {"name": "q", "position": [1, 2, 3], "scale": 2}]})");
    LoadNow("Half");
    const auto lines = Log::TakeCaptured();
    EXPECT_TRUE(LogHas(lines, "bad position"));
    EXPECT_TRUE(LogHas(lines, "bad scale"));
    EXPECT_EQ(FindByPath("p")->transform().localPosition(), glm::vec3(0));
    EXPECT_EQ(FindByPath("p")->transform().localScale(), glm::vec3(1));
    // q follows the bad object and must still be read in full.
    EXPECT_EQ(FindByPath("q")->transform().localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(FindByPath("q")->transform().localScale(), glm::vec3(2));
}

TEST_F(SceneTest, UnknownSceneChangesNothing) {
    LoadNow("First");
    SceneManager::LoadScene("Nowhere");
    // The log is read only after this frame, when the request has had its chance to take effect.
    Frame();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "First");
    EXPECT_TRUE(LogHas(Log::TakeCaptured(), "Nowhere"));
}

}  // namespace
}  // namespace mower
