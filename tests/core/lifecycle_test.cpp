// Component lifecycle: callback order, creation and destruction inside callbacks, handles.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/engine_fixture.h"

namespace mower {

// Runs components through the engine's frames and compares the callbacks that fired with an exact
// expected list. Recorder components append to one process-wide trace through Note, which then
// calls an optional hook, so a test can create or destroy objects from inside a callback.
// Expectations compare the whole list, so the fixture empties it after the engine's own set-up and
// tests empty it again before a stretch they want to judge. The later tests turn from callbacks to
// lookups and change stamps, reading a value, making one change and reading it again.
std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

// Records every callback as "<object>.<callback>".
class Recorder : public Component {
    MOWER_COMPONENT(Recorder, Component)
public:
    std::string label;
    static void Reflect(TypeBuilder<Recorder>& t) { t.Field("label", &Recorder::label); }
    // Empty by default. The hooks set in these tests capture the test's locals by reference, so
    // one must not run after its test body has returned.
    std::function<void(Recorder*, const std::string&)> hook;

    // The trace line is written before the hook runs, so whatever the hook causes at once is
    // listed after its cause: "spawner.Update" comes before the "spawned.Awake" it triggers. An
    // empty label falls back to the object's name.
    void Note(const std::string& what) {
        Trace().push_back((label.empty() ? name() : label) + "." + what);
        if (hook) hook(this, what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};
MOWER_REGISTER(Recorder)

// A registered single instance.
class Hub : public Component {
    MOWER_COMPONENT(Hub, Component)
public:
    // Static, so it outlives any one world. Being a Ref and not a raw pointer, it reads empty once
    // its Hub is destroyed, which lets a later Hub register.
    static inline Ref<Hub> Instance;
    int value = 7;
    static void Reflect(TypeBuilder<Hub>& t) { t.Field("value", &Hub::value); }
    // Registration happens in Awake, so the first Hub to wake takes the place. A second one waking
    // while the first lives leaves Instance as it is.
    void Awake() override { RegisterInstance(this); }
};
MOWER_REGISTER(Hub)

namespace {

using test::EngineTest;

class LifecycleTest : public EngineTest {
protected:
    // The base set-up runs first and the clearing second, so lines left by an earlier test or
    // written during set-up do not count.
    void SetUp() override {
        EngineTest::SetUp();
        Trace().clear();
    }
    // Frames of exactly one fixed step each keep traces short.
    static void Step() { World::Get().Frame(0.02f); }
};

// AddComponent on an active object runs Awake and OnEnable before it returns, while Start is held
// back until the next frame. That is why the first expectation needs no Step.
TEST_F(LifecycleTest, OrderOfCallbacksOverFramesAndDestruction) {
    GameObject* go = CreateGameObject("a");
    go->AddComponent<Recorder>();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    Trace().clear();
    Step();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    Trace().clear();
    Destroy(go);
    EXPECT_TRUE(Trace().empty()) << "destruction waits for the end of the frame";
    Step();
    // Marked objects skip the rest of the frame's callbacks, then go down.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, ActivationRaisesAwakeOnceAndEnableEachTime) {
    GameObject* parent = CreateGameObject("p");
    GameObject* child = CreateGameObject("c", parent);
    parent->SetActive(false);
    // Added under an inactive parent, the component stays unwoken although its own object was not
    // switched off. Awake is made up for when the parent comes back.
    child->AddComponent<Recorder>();
    EXPECT_TRUE(Trace().empty()) << "no Awake while the object is inactive in the hierarchy";
    parent->SetActive(true);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    Trace().clear();
    parent->SetActive(false);
    parent->SetActive(true);
    // No frame has run yet, so Start is still pending here. Switching off and on again must not
    // lose it, which the check for "c.Start" at the front of the next frame confirms.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"c.OnDisable", "c.OnEnable"}));
    Trace().clear();
    Step();
    EXPECT_EQ(Trace().front(), "c.Start");
    auto* rec = child->GetComponent<Recorder>();
    // The trace is cleared after this call and not before it, so an OnDisable raised by the switch
    // is not mistaken for a callback of the next frame.
    rec->SetEnabled(false);
    Trace().clear();
    Step();
    EXPECT_TRUE(Trace().empty()) << "a disabled component gets no updates";
}

TEST_F(LifecycleTest, ObjectsCreatedAndDestroyedInsideCallbacks) {
    GameObject* spawner = CreateGameObject("spawner");
    auto* rec = spawner->AddComponent<Recorder>();
    Ref<GameObject> spawned;
    rec->hook = [&](Recorder*, const std::string& what) {
        // The test of the handle makes the hook create one object, not one per frame. The handle
        // lives outside the hook, so it is also what the second half of the test uses to reach the
        // new object.
        if (what == "Update" && !spawned) {
            spawned = CreateGameObject("spawned");
            spawned->AddComponent<Recorder>();
        }
    };
    Trace().clear();
    Step();
    // The new object woke at once; it starts and updates from the next frame on.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"spawner.Start", "spawner.FixedUpdate", "spawner.Update",
                                                 "spawned.Awake", "spawned.OnEnable", "spawner.LateUpdate"}));
    Trace().clear();
    // Now the spawned object destroys itself and the spawner in its own Update.
    spawned->GetComponent<Recorder>()->hook = [&](Recorder* self, const std::string& what) {
        if (what == "Update") {
            // Both objects are marked during Update, so neither gets LateUpdate. Teardown follows
            // the order of marking: the spawned object goes down first although the spawner is
            // older.
            Destroy(self->gameObject());
            Destroy(spawner);
        }
    };
    Step();
    // Pending Starts run before the frame's first fixed step.
    EXPECT_EQ(Trace(),
              (std::vector<std::string>{"spawned.Start", "spawner.FixedUpdate", "spawned.FixedUpdate",
                                        "spawner.Update", "spawned.Update", "spawned.OnDisable",
                                        "spawned.OnDestroy", "spawner.OnDisable", "spawner.OnDestroy"}));
    EXPECT_FALSE(spawned);
}

// The hook on a marks b while the end-of-frame destruction is already under way. The single Step
// must still take b down, and bChild with it, so destruction has to go on until no newly marked
// object is left.
TEST_F(LifecycleTest, OnDestroyMayDestroyMoreAndHandlesReadEmpty) {
    GameObject* a = CreateGameObject("a");
    GameObject* b = CreateGameObject("b");
    GameObject* bChild = CreateGameObject("bChild", b);
    auto* recA = a->AddComponent<Recorder>();
    Ref<Recorder> recChild = bChild->AddComponent<Recorder>();
    recA->hook = [&](Recorder*, const std::string& what) {
        if (what == "OnDestroy") Destroy(b);
    };
    // The handles are taken while the objects live. They are the means of asking afterwards, since
    // the raw pointers must not be used once the Step has run.
    Ref<GameObject> refA = a, refB = b, refChild = bChild;
    Destroy(a);
    Step();
    EXPECT_FALSE(refA);
    EXPECT_FALSE(refB);
    EXPECT_FALSE(refChild);
    EXPECT_FALSE(recChild) << "a component handle reads empty with its object";
    // A new object may reuse a slot; the old handles must not see it.
    for (int i = 0; i < 8; ++i) CreateGameObject("reuse");
    EXPECT_FALSE(refA);
    EXPECT_FALSE(refChild);
    // With a, b and bChild gone, the eight "reuse" objects are the whole world, so this also shows
    // that no destroyed object is still listed.
    EXPECT_EQ(World::Get().AllObjects().size(), 8u);
    // Dereferencing a stale handle stops with a line that names the cause, in release builds too.
    EXPECT_DEATH((void)refA->name(),
                 "check failed: a Ref to a destroyed or never set object was dereferenced");
    // EXPECT_DEATH runs the statement in a child process and matches its error output against the
    // pattern, so the test itself goes on. Part of the message is enough to match.
    EXPECT_DEATH((void)*recChild, "a Ref to a destroyed");
}

TEST_F(LifecycleTest, InstanceRegistersOnceAndEmptiesOnDestruction) {
    GameObject* first = CreateGameObject("first");
    first->AddComponent<Hub>();
    GameObject* second = CreateGameObject("second");
    second->AddComponent<Hub>();
    EXPECT_EQ(Hub::Instance.Get(), first->GetComponent<Hub>()) << "a live instance is kept";
    Destroy(first);
    Step();
    // The second Hub is still alive at this point, yet it does not move up: registration happens
    // in Awake, and its Awake has passed. The place stays empty until the third Hub wakes.
    EXPECT_FALSE(Hub::Instance) << "a destroyed instance counts as none";
    GameObject* third = CreateGameObject("third");
    third->AddComponent<Hub>();
    EXPECT_EQ(Hub::Instance.Get(), third->GetComponent<Hub>());
}

// Sixty frames of a sixtieth of a second make one second, which holds 1 / 0.02 = 50 fixed steps.
// Some frames therefore run no fixed step, while Update runs once in each.
TEST_F(LifecycleTest, FixedStepRunsFiftyTimesPerSecondAtSixtyFrames) {
    GameObject* go = CreateGameObject("a");
    go->AddComponent<Recorder>();
    Trace().clear();
    Frame(60);
    long fixed = std::count(Trace().begin(), Trace().end(), "a.FixedUpdate");
    long updates = std::count(Trace().begin(), Trace().end(), "a.Update");
    EXPECT_EQ(fixed, 50);
    EXPECT_EQ(updates, 60);
    Time::SetTimeScale(0);
    Trace().clear();
    Frame(60);
    EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "a.FixedUpdate"), 0)
        << "no fixed steps while paused";
    EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "a.Update"), 60);
}

// FindByPath takes the full path from a root object, while Find starts below the object it is
// called on, so the same timer is reached with "GameUI/" left out.
TEST_F(LifecycleTest, FindByPathTagAndComponent) {
    GameObject* ui = CreateGameObject("GameUI");
    GameObject* screen = CreateGameObject("GameScreen", ui);
    GameObject* timer = CreateGameObject("timer", CreateGameObject("timer_kills", screen));
    timer->SetTag("Clock");
    timer->AddComponent<Recorder>();
    EXPECT_EQ(FindByPath("GameUI/GameScreen/timer_kills/timer"), timer);
    EXPECT_EQ(ui->Find("GameScreen/timer_kills/timer"), timer);
    EXPECT_EQ(timer->Path(), "GameUI/GameScreen/timer_kills/timer");
    EXPECT_EQ(FindWithTag("Clock"), timer);
    EXPECT_EQ(ui->GetComponentInChildren<Recorder>(), timer->GetComponent<Recorder>());
    // Switching off the middle object makes the timer inactive through its parent chain, without
    // touching the timer itself. The passed true in the last check asks the component search to
    // include inactive objects.
    screen->SetActive(false);
    EXPECT_EQ(FindByPath("GameUI/GameScreen/timer_kills/timer"), nullptr) << "lookups find active objects";
    EXPECT_EQ(FindWithTag("Clock"), nullptr);
    EXPECT_EQ(ui->Find("GameScreen/timer_kills/timer"), timer) << "child paths see inactive objects";
    EXPECT_EQ(ui->GetComponentInChildren<Recorder>(true), timer->GetComponent<Recorder>());
}

// Kept lists (the UI's trees, the autopilot's targets) trust what they looked up until the
// stamp moves: every change that could make a lookup answer differently must move it.
TEST_F(LifecycleTest, TheStructureStampMovesWithEveryChangeALookupSees) {
    GameObject* root = CreateGameObject("root");
    GameObject* a = CreateGameObject("a", root);
    GameObject* b = CreateGameObject("b", root);
    Recorder* rec = a->AddComponent<Recorder>();
    // Settles what the set-up left pending, so that the stamp changes seen below come from the
    // listed changes.
    Frame();
    // The entries run in order and build on each other. Each "freed" frame completes the marking
    // in the entry before it, and marking and freeing must each move the stamp.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a new object", [] { CreateGameObject("c"); }},
        {"a new component", [&] { b->AddComponent<Recorder>(); }},
        {"a re-parent", [&] { b->SetParent(a); }},
        {"a sibling order",
         [&] {
             // By now b sits under a, so a is root's one child and index 0 is where it already
             // stands. The order that changes is that of the root objects, with root going behind
             // c.
             root->SetAsLastSibling();
             a->SetSiblingIndex(0);
         }},
        {"a component marked for destruction", [&] { Destroy(rec); }},
        {"the component freed", [] { Frame(); }},
        {"an object marked for destruction", [&] { Destroy(b); }},
        {"the object freed", [] { Frame(); }},
    };
    for (const auto& [what, change] : changes) {
        const std::uint64_t before = World::Get().structureStamp();
        change();
        EXPECT_NE(World::Get().structureStamp(), before) << what;
    }
    // Activation is checked by the walkers themselves, so it leaves the stamp alone.
    const std::uint64_t before = World::Get().structureStamp();
    a->SetActive(false);
    a->SetActive(true);
    Frame();
    EXPECT_EQ(World::Get().structureStamp(), before);
}

// A transform's world stamp moves with every write that changes a value up its chain and with a
// new parent, and the world values follow; writes that change nothing for it leave it alone.
TEST_F(LifecycleTest, TheWorldStampMovesWithEveryWriteUpTheChainAndOnlyThen) {
    GameObject* top = CreateGameObject("top");
    GameObject* mid = CreateGameObject("mid", top);
    GameObject* leaf = CreateGameObject("leaf", mid);
    GameObject* side = CreateGameObject("side", top);
    GameObject* below = CreateGameObject("below", leaf);
    // This reference is used through two re-parentings, so a transform must stay at the same
    // address when its object changes parent.
    Transform& t = leaf->transform();
    t.SetLocalPosition({1, 0, 0});
    const struct {
        const char* what;
        std::function<void()> change;
        bool moves;
    } changes[] = {
        {"the top moved",
         [&] {
             top->transform().SetLocalPosition({0, 5, 0});
         },
         true},
        {"the middle turned",
         [&] {
             mid->transform().SetLocalEulerAngles({0, 90, 0});
         },
         true},
        {"the top scaled", [&] { top->transform().SetLocalScale(glm::vec3(2)); }, true},
        {"its own world position set",
         [&] {
             t.SetPosition({3, 4, 5});
         },
         true},
        {"re-parented keeping its pose",
         [&] {
             // The true keeps the world pose, so the local values are worked out anew under side.
             // The stamp must move even though the position stays at (3, 4, 5), because the chain
             // above is a different one.
             leaf->SetParent(side, true);
             EXPECT_NEAR(glm::distance(t.position(), glm::vec3(3, 4, 5)), 0.0f, 1e-4f);
         },
         true},
        {"back under the middle", [&] { leaf->SetParent(mid); }, true},
        {"the same position written again", [&] { t.SetLocalPosition(t.localPosition()); }, false},
        {"a sibling moved",
         [&] {
             // This entry depends on the one that put leaf back under mid. While side was leaf's
             // parent, the same write would have had to move the stamp.
             side->transform().SetLocalPosition({9, 9, 9});
         },
         false},
        {"a child moved",
         [&] {
             below->transform().SetLocalPosition({0, 1, 0});
         },
         false},
    };
    for (const auto& c : changes) {
        const std::uint64_t before = t.worldStamp();
        c.change();
        EXPECT_EQ(t.worldStamp() != before, c.moves) << c.what;
        // The world values are those of the chain as it stands now.
        glm::mat4 expected(1.0f);
        // Rebuilds the world matrix from local values alone, walking from leaf to the root, so it
        // shares nothing with the values the transform keeps. In the first entry leaf's (1, 0, 0)
        // and top's (0, 5, 0) give (1, 5, 0).
        for (GameObject* g = leaf; g; g = g->parent()) {
            const Transform& u = g->transform();
            glm::mat4 local = glm::mat4_cast(u.localRotation());
            for (int k = 0; k < 3; ++k) local[k] *= u.localScale()[k];
            local[3] = glm::vec4(u.localPosition(), 1.0f);
            // The parent goes on the left, so the child's transform applies first. Each local
            // matrix is scale, then rotation, then translation.
            expected = local * expected;
        }
        const glm::vec3 at = t.position(), want(expected[3]);
        EXPECT_NEAR(glm::distance(at, want), 0.0f, 1e-4f) << c.what;
    }
}

}  // namespace
}  // namespace mower
