// Planar physics through small scenes: contact start and end (appearing, moving, resizing,
// switching trigger and solid, disabling, destroying from callbacks), both sides told, the order,
// push-out, capsule footprints, debris, ray casts, data loading, the exact geometry, and the grid
// giving the same contacts as testing every pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/engine_fixture.h"
#include "engine/core/physics/geometry.h"
#include "engine/core/physics/physics_world.h"
#include "platform/physics.h"

namespace mower {

// Sets up small scenes of colliders and bodies, advances the world by whole fixed steps, and
// checks contact events, touching pairs and positions against exact expectations. ContactLog
// components write the events to one process-wide trace, which TakeTrace hands out and empties, so
// a check covers what happened since the last take. Contacts follow a change at the next step,
// hence the recurring pattern of change, Step, check. A random field replayed with a test of every
// pair is the reference for the grid search. The last tests leave the world out and call the
// overlap geometry directly.
std::vector<std::string>& PhysicsTrace() {
    static std::vector<std::string> trace;
    return trace;
}

// Notes each contact event as "self+other" (start) or "self-other" (end), by object name.
class ContactLog : public Component {
    MOWER_COMPONENT(ContactLog, Component)
public:
    // Runs after the event is written to the trace, with true for a start and false for an end, so
    // events the hook brings about are listed after their cause.
    std::function<void(ContactLog*, Collider*, bool)> hook;
    void OnTriggerEnter(Collider* other) override { Note(other, true); }
    void OnTriggerExit(Collider* other) override { Note(other, false); }

private:
    // The second name is that of the object carrying the other collider, not of its body. With the
    // collider on a child called "model", region B writes "B-model" although the body sits on
    // "mower".
    void Note(Collider* other, bool enter) {
        PhysicsTrace().push_back(name() + (enter ? "+" : "-") + other->gameObject()->name());
        if (hook) hook(this, other, enter);
    }
};
MOWER_REGISTER(ContactLog)

// A mower's cut list as the grass objects keep it: the regions it is inside.
class CutListProbe : public Component {
    MOWER_COMPONENT(CutListProbe, Component)
public:
    std::vector<std::string> regions;
    void OnTriggerEnter(Collider* other) override {
        if (other->CompareTag("region")) regions.push_back(other->gameObject()->name());
    }
    // Removal goes by name and does not look at the tag. A name that is not listed changes
    // nothing, and equal names would go together, so regions within one test need distinct names.
    void OnTriggerExit(Collider* other) override { std::erase(regions, other->gameObject()->name()); }
};
MOWER_REGISTER(CutListProbe)

namespace {

using physics::PhysicsWorld;
using test::EngineTest;

// None gives a static shape: a collider without a Rigidbody.
enum class Body { None, Kinematic, Dynamic };
using Trace = std::vector<std::string>;

class PhysicsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        PhysicsTrace().clear();
    }
    // One frame of exactly one fixed step.
    static void Step(int n = 1) {
        for (int i = 0; i < n; ++i) World::Get().Frame(World::kFixedStep);
    }
    // The plane's second coordinate becomes world Z, and height starts at 0. Gravity is switched
    // off, so a body placed here moves through the test's own writes, forces or velocities, or by
    // being pushed out of a solid.
    static GameObject* Place(const std::string& name, glm::vec2 at, Body body, float yaw = 0,
                             GameObject* parent = nullptr) {
        GameObject* go = CreateGameObject(name, parent);
        go->transform().SetLocalPosition({at.x, 0, at.y});
        go->transform().SetLocalEulerAngles({0, yaw, 0});
        go->AddComponent<ContactLog>();
        if (body != Body::None) {
            auto* rb = go->AddComponent<Rigidbody>();
            rb->useGravity = false;
            rb->SetKinematic(body == Body::Kinematic);
        }
        return go;
    }
    static CircleCollider* Circle(const std::string& name, glm::vec2 at, float r, bool trigger,
                                  Body body = Body::None) {
        auto* c = Place(name, at, body)->AddComponent<CircleCollider>();
        c->SetRadius(r);
        c->SetIsTrigger(trigger);
        return c;
    }
    // The size is given as ground extents, so size.y becomes the box's extent along Z. As in
    // Circle, the collider is added after the body and is then configured, before any step has
    // seen it.
    static BoxCollider* Box(const std::string& name, glm::vec2 at, glm::vec2 size, bool trigger,
                            Body body = Body::None, float yaw = 0) {
        auto* c = Place(name, at, body, yaw)->AddComponent<BoxCollider>();
        c->SetSize({size.x, 1, size.y});
        c->SetIsTrigger(trigger);
        return c;
    }
    // Contacts are stored as ordered pairs, and a caller does not know which shape comes first, so
    // both orders are compared.
    static bool Touching(const Collider* a, const Collider* b) {
        for (const auto& p : PhysicsWorld::Get().contacts())
            if ((p.a.Get() == a && p.b.Get() == b) || (p.a.Get() == b && p.b.Get() == a)) return true;
        return false;
    }
    // Copies before clearing. Calling it and ignoring the result drops the events so far.
    static std::vector<std::string> TakeTrace() {
        auto t = PhysicsTrace();
        PhysicsTrace().clear();
        return t;
    }
};

TEST_F(PhysicsTest, ContactStartsAndEndsOnceAsABodyCrossesAStaticTrigger) {
    Box("region", {0, 0}, {4, 4}, true);
    Circle("tree", {0, 1.5f}, 0.3f, false);  // inside the region: two static shapes stay silent
    CircleCollider* mower = Circle("mower", {-5, 0}, 0.5f, true, Body::Dynamic);
    Step();
    EXPECT_TRUE(TakeTrace().empty());
    std::vector<std::pair<float, Trace>> events;
    // Multiples of 0.5 are exact in binary floating point, so the positions do not drift and the
    // touching cases at -2.5 and 2.5 are hit exactly.
    for (float x = -4.5f; x <= 5.0f; x += 0.5f) {
        {
            glm::vec3 p = mower->transform().localPosition();
            p.x = x;
            mower->transform().SetLocalPosition(p);
        }
        Step();
        Trace t = TakeTrace();
        if (!t.empty()) events.push_back({x, t});
    }
    // Touching edges do not count: in at -2 (not -2.5), out at 2.5. The region is older, so it is
    // told first.
    ASSERT_EQ(events.size(), 2u);
    // The region spans -2 to 2 and the circle has radius 0.5. At x = -2.5 its edge lies exactly on
    // -2, which is no overlap yet, so the start is seen one move later. At 2.5 its other edge lies
    // on 2, so the contact has ended.
    EXPECT_FLOAT_EQ(events[0].first, -2.0f);
    EXPECT_EQ(events[0].second, (Trace{"region+mower", "mower+region"}));
    EXPECT_FLOAT_EQ(events[1].first, 2.5f);
    EXPECT_EQ(events[1].second, (Trace{"region-mower", "mower-region"}));
    // A static shape moved onto a resting body starts a contact as well.
    {
        // The loop left the mower at x = 5. Here the static side moves and the body rests, so the
        // search must not look for new pairs around moved bodies alone.
        glm::vec3 p = FindByPath("region")->transform().localPosition();
        p.x = 5;
        FindByPath("region")->transform().SetLocalPosition(p);
    }
    Step();
    EXPECT_EQ(TakeTrace(), (Trace{"region+mower", "mower+region"}));
}

TEST_F(PhysicsTest, ContactRuleNeedsATriggerAndABody) {
    struct Case {
        const char* what;
        bool aTrigger;
        Body aBody;
        bool bTrigger;
        Body bBody;
        bool contact;
    };
    // A contact needs a trigger on at least one side and a body on at least one side. Two solids
    // do not count as a contact even while they overlap, and two static shapes do not either,
    // whatever their trigger flags.
    const Case cases[] = {
        {"static trigger, static solid", true, Body::None, false, Body::None, false},
        {"static trigger, static trigger", true, Body::None, true, Body::None, false},
        {"static trigger, moving solid", true, Body::None, false, Body::Dynamic, true},
        {"static solid, moving trigger (the wall pushes it clear)", false, Body::None, true, Body::Dynamic,
         false},
        {"kinematic trigger, static trigger (activation capsule)", true, Body::Kinematic, true, Body::None,
         true},
        {"kinematic trigger, kinematic trigger", true, Body::Kinematic, true, Body::Kinematic, true},
        {"moving trigger, moving solid", true, Body::Dynamic, false, Body::Dynamic, true},
        {"static solid, kinematic solid", false, Body::None, false, Body::Kinematic, false},
        {"static solid, moving solid (pushes instead)", false, Body::None, false, Body::Dynamic, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Get().Reset();
        // Circles of radius 1 with centres one unit apart overlap by 1, so the answer turns on the
        // flags and bodies and not on distance. In the wall case the push-out has parted them
        // before contacts are counted.
        CircleCollider* a = Circle("a", {0, 0}, 1, c.aTrigger, c.aBody);
        CircleCollider* b = Circle("b", {1, 0}, 1, c.bTrigger, c.bBody);
        Step();
        EXPECT_EQ(Touching(a, b), c.contact);
    }
    // A body arriving on a static shape, or switched off, changes the rule at the next step.
    World::Get().Reset();
    CircleCollider* a = Circle("a", {0, 0}, 1, true);
    CircleCollider* b = Circle("b", {1, 0}, 1, true);
    Step();
    EXPECT_FALSE(Touching(a, b));
    // Nothing moves here. The added body alone turns two silent static triggers into a contact, so
    // the pair has to be looked at again although both shapes stayed put.
    auto* rb = b->gameObject()->AddComponent<Rigidbody>();
    rb->SetKinematic(true);
    Step();
    EXPECT_TRUE(Touching(a, b));
    EXPECT_EQ(b->attachedRigidbody(), rb);
    // A disabled Rigidbody counts as no body, so the pair falls back to two static triggers and
    // the contact ends.
    rb->SetEnabled(false);
    Step();
    EXPECT_FALSE(Touching(a, b));

    // Two colliders of one body never meet.
    World::Get().Reset();
    // Two concentric circles, one trigger and one solid, on a moving body would meet the rule in
    // every other respect. Belonging to the same body is what rules the pair out.
    GameObject* mower = Place("mower", {0, 0}, Body::Dynamic);
    mower->AddComponent<CircleCollider>()->SetIsTrigger(true);
    mower->AddComponent<CircleCollider>();
    Step();
    EXPECT_TRUE(PhysicsWorld::Get().contacts().empty());
}

TEST_F(PhysicsTest, ShapesAppearingResizingAndSwitchingTriggerAreSeenAtTheNextStep) {
    // The capsule stands upright at first, so its footprint is a disc. With radius 1 it stops well
    // short of the grass, whose near edge is at 3 - 0.5 = 2.5. With radius 3 it reaches past that
    // edge.
    auto* capsule = Place("capsule", {0, 0}, Body::Kinematic)->AddComponent<CapsuleCollider>();
    capsule->SetIsTrigger(true);
    capsule->SetRadius(1);
    CircleCollider* grass = Circle("grass", {3, 0}, 0.5f, true);
    Step();
    EXPECT_TRUE(TakeTrace().empty());

    capsule->SetRadius(3);
    EXPECT_TRUE(TakeTrace().empty()) << "a resize waits for the step";
    Step();
    EXPECT_EQ(TakeTrace(), (Trace{"capsule+grass", "grass+capsule"}));
    capsule->SetRadius(1);
    Step();
    EXPECT_EQ(TakeTrace(), (Trace{"capsule-grass", "grass-capsule"}));
    // Lengthening along local X reaches the same shape.
    capsule->SetDirection(CapsuleCollider::Direction::X);
    // The height includes the round ends, so 6 along X reaches 3 to each side and passes the
    // grass's near edge at 2.5, while the radius stays at 1.
    capsule->SetHeight(6);
    Step();
    EXPECT_EQ(TakeTrace(), (Trace{"capsule+grass", "grass+capsule"}));

    // A shape appearing where the capsule already is.
    CircleCollider* late = Circle("late", {-2, 0}, 0.5f, true);
    Step();
    EXPECT_EQ(TakeTrace(), (Trace{"capsule+late", "late+capsule"}));
    EXPECT_TRUE(Touching(capsule, grass));

    // Trigger and solid: a kinematic solid in a static solid is silent until one turns trigger.
    CircleCollider* car = Circle("car", {10, 0}, 1, false, Body::Kinematic);
    BoxCollider* house = Box("house", {10.5f, 0}, {2, 2}, false);
    Step();
    EXPECT_TRUE(TakeTrace().empty());
    // The car covers x from 9 to 11 and the house from 9.5 to 11.5, so they overlap throughout.
    // Switching the flag back and forth starts and ends the contact without any movement.
    house->SetIsTrigger(true);
    Step();
    EXPECT_EQ(TakeTrace(), (Trace{"car+house", "house+car"}));
    house->SetIsTrigger(false);
    Step();
    EXPECT_EQ(TakeTrace(), (Trace{"car-house", "house-car"}));
    EXPECT_EQ(car->transform().position().x, 10.0f) << "kinematic bodies are never pushed";
    (void)late;

    // A shape put under a body, where it stands (the body at the origin: the same world pose),
    // moves with the body from the next step: it now meets static shapes it lay on.
    CircleCollider* pad = Circle("pad", {30, 0}, 1, true);
    CircleCollider* flag = Circle("flag", {30, 0}, 0.5f, true);
    GameObject* cart = Place("cart", {0, 0}, Body::Kinematic);
    Step();
    EXPECT_FALSE(Touching(pad, flag));
    flag->gameObject()->SetParent(cart, true);
    Step();
    // The collider found its body by looking up the parent chain, since the Rigidbody sits on the
    // cart and not on the flag.
    EXPECT_EQ(flag->attachedRigidbody(), cart->GetComponent<Rigidbody>());
    EXPECT_TRUE(Touching(pad, flag));
}

TEST_F(PhysicsTest, SwitchedOffOrDestroyedRegionsLeaveTheCutListOnce) {
    // The cut list sits on the mower's root with the body; the collider is on a child model.
    GameObject* mower = Place("mower", {0, 0}, Body::Dynamic);
    auto* cutList = mower->AddComponent<CutListProbe>();
    GameObject* model = CreateGameObject("model", mower);
    model->AddComponent<ContactLog>();
    model->AddComponent<CircleCollider>()->SetIsTrigger(true);
    std::vector<GameObject*> regions;
    // The three regions lie on the same spot and are entered in one step, so the order of the cut
    // list comes from their order of creation.
    for (const char* name : {"A", "B", "C"}) {
        BoxCollider* r = Box(name, {0, 0}, {4, 4}, true);
        r->gameObject()->SetTag("region");
        regions.push_back(r->gameObject());
    }
    Step();
    EXPECT_EQ(cutList->regions, (std::vector<std::string>{"A", "B", "C"}));
    Trace t = TakeTrace();
    EXPECT_EQ(std::count(t.begin(), t.end(), "mower+A"), 1) << "the body's object is told too";
    EXPECT_EQ(std::count(t.begin(), t.end(), "model+A"), 1);

    // Deactivated object: only the mower side hears it (A's components are off).
    regions[0]->SetActive(false);
    // The end is reported at the step and not inside SetActive. By then A's components are off, so
    // its own log stays silent.
    Step();
    EXPECT_EQ(cutList->regions, (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(TakeTrace(), (Trace{"model-A", "mower-A"}));
    // Collider disabled on a live object: both sides hear it.
    regions[1]->GetComponent<BoxCollider>()->SetEnabled(false);
    Step();
    EXPECT_EQ(TakeTrace(), (Trace{"model-B", "mower-B", "B-model"}));
    // Destroyed: the exit comes when destruction takes effect, to the live side, once.
    Destroy(regions[2]);
    // One Step is enough: the object is freed at the end of this frame, and the end of the contact
    // is reported as part of that.
    Step();
    EXPECT_EQ(TakeTrace(), (Trace{"model-C", "mower-C"}));
    EXPECT_TRUE(cutList->regions.empty());
    Step(3);
    EXPECT_TRUE(TakeTrace().empty());

    // Back on: a new start.
    regions[0]->SetActive(true);
    regions[1]->GetComponent<BoxCollider>()->SetEnabled(true);
    Step();
    EXPECT_EQ(cutList->regions, (std::vector<std::string>{"A", "B"}));
    // Off and on again between two steps: physics never saw a gap.
    TakeTrace();
    regions[0]->SetActive(false);
    regions[0]->SetActive(true);
    Step();
    EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(PhysicsTest, CallbacksMayDestroyAndDeactivateDuringDispatch) {
    CircleCollider* mower = Circle("mower", {0, 0}, 1, true, Body::Dynamic);
    std::vector<GameObject*> p;
    for (const char* name : {"p1", "p2", "p3"})
        p.push_back(Circle(name, {0.5f, 0}, 0.5f, true)->gameObject());
    GameObject* p4 = nullptr;
    // Captures p and p4 by reference. p4 is still null in the first part, so that comparison
    // cannot match until the second part sets it.
    mower->GetComponent<ContactLog>()->hook = [&](ContactLog*, Collider* other, bool enter) {
        if (enter && other->gameObject() == p[0]) {
            Destroy(p[1]);
            p[2]->SetActive(false);
        }
        if (enter && other->gameObject() == p4) Destroy(mower->gameObject());
    };
    Step();
    // The pairs with p2 and p3 never began: both went off before their turn came.
    EXPECT_EQ(TakeTrace(), (Trace{"mower+p1", "p1+mower"}));
    Step(2);
    EXPECT_TRUE(TakeTrace().empty());

    // The mower destroyed by its own callback hears nothing more; the others hear the start and,
    // when destruction takes effect, the end.
    p4 = Circle("p4", {-0.5f, 0}, 0.5f, true)->gameObject();
    Step();
    // The contact with p1 from the first step is still open when the mower goes, so it ends along
    // with the new one, older pair first. The mower still gets its own start with p4, since the
    // hook runs inside that callback.
    EXPECT_EQ(TakeTrace(), (Trace{"mower+p4", "p4+mower", "p1-mower", "p4-mower"}));
    Step(2);
    EXPECT_TRUE(TakeTrace().empty());
    EXPECT_TRUE(PhysicsWorld::Get().contacts().empty());
}

// A field of random shapes and a few wandering bodies, for order and grid checks. Returns every
// step's contacts as "a|b" object names.
std::vector<Trace> RunField(unsigned seed, bool bruteForce, float cellSize, Trace* trace) {
    // The reset and both search settings come before any shape is created, so a run starts from
    // the same empty world whatever ran before it.
    World::Get().Reset();
    PhysicsTrace().clear();
    PhysicsWorld::Get().SetBruteForce(bruteForce);
    Physics::SetCellSize(cellSize);
    // The same seed yields the same draws, so runs that differ in search mode or cell size build
    // the same scene and make the same moves. A draw that depended on the search would break the
    // comparison.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> x(0, 40), z(0, 30), size(0.2f, 3), yaw(0, 360), unit(0, 1);
    std::vector<Collider*> statics;
    for (int i = 0; i < 300; ++i) {
        GameObject* go = CreateGameObject("s" + std::to_string(i));
        go->transform().SetLocalPosition({x(rng), 0, z(rng)});
        go->transform().SetLocalEulerAngles({0, yaw(rng), 0});
        go->AddComponent<ContactLog>();
        Collider* c;
        float pick = unit(rng);
        // The pick yields about 40 percent circles, 40 percent boxes and 20 percent capsules.
        if (pick < 0.4f) {
            auto* k = go->AddComponent<CircleCollider>();
            k->SetRadius(size(rng) * 0.5f);
            c = k;
        } else if (pick < 0.8f) {
            auto* k = go->AddComponent<BoxCollider>();
            k->SetSize({size(rng), 1, size(rng) * 2});
            c = k;
        } else {
            auto* k = go->AddComponent<CapsuleCollider>();
            k->SetDirection(CapsuleCollider::Direction::Z);
            k->SetRadius(size(rng) * 0.3f);
            k->SetHeight(size(rng) * 3);
            c = k;
        }
        c->SetIsTrigger(unit(rng) < 0.6f);
        statics.push_back(c);
    }
    std::vector<GameObject*> bodies;
    for (int i = 0; i < 8; ++i) {
        GameObject* go = CreateGameObject("b" + std::to_string(i));
        go->transform().SetLocalPosition({x(rng), 0, z(rng)});
        go->AddComponent<ContactLog>();
        auto* rb = go->AddComponent<Rigidbody>();
        rb->useGravity = false;
        // Bodies 0, 3 and 6 are kinematic and the even ones are triggers, so the eight bodies mix
        // both flags. Radii run from 0.5 to 0.5 + 7 * 0.3 = 2.6.
        rb->SetKinematic(i % 3 == 0);
        auto* c = go->AddComponent<CircleCollider>();
        c->SetRadius(0.5f + i * 0.3f);
        c->SetIsTrigger(i % 2 == 0);
        bodies.push_back(go);
    }
    std::vector<Trace> steps;
    for (int s = 0; s < 60; ++s) {
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            // Offsets run from -0.3 to 0.7 along X and from -0.4 to 0.6 along Z, so bodies drift
            // slowly across the field. A body moves for four steps and then rests for eight: body
            // 0 moves in steps 0 to 3 and again in 12 to 15.
            const glm::vec3 move(unit(rng) - 0.3f, 0, unit(rng) - 0.4f);
            // Bodies rest for stretches, so pairs kept from the last step are checked too.
            if ((s / 4 + i) % 3 == 0)
                bodies[i]->transform().SetLocalPosition(bodies[i]->transform().localPosition() + move);
        }
        // Now and then a static shape moves or grows, so re-filing is exercised.
        if (s % 7 == 3)
            statics[s]->transform().SetLocalPosition(statics[s]->transform().localPosition() +
                                                     glm::vec3(3, 0, -2));
        if (s % 11 == 5) statics[s]->SetCenter({0, 0, 2});
        // Changes that move nothing but decide which pairs count, next to resting bodies too.
        if (s % 13 == 6) {
            // Over the run this picks bodies 6, 3, 0, 5 and 2, as in step 19, where 19 % 8 = 3.
            // Turning kinematic on or off changes both which pairs count and which bodies are
            // pushed.
            auto* rb = bodies[static_cast<std::size_t>(s) % bodies.size()]->GetComponent<Rigidbody>();
            rb->SetKinematic(!rb->isKinematic());
        }
        if (s % 17 == 8) statics[s]->SetIsTrigger(!statics[s]->isTrigger());
        // A shape goes off for three steps. Step 9 disables shape 9 and step 12 enables shape 12 -
        // 3 = 9 again; the same happens at 28 and 31 and at 47 and 50.
        if (s % 19 == 9) statics[s]->SetEnabled(false);
        if (s % 19 == 12) statics[s - 3]->SetEnabled(true);
        // Body 0 loses its Rigidbody from step 10 to 14 and from 33 to 37. The last switch, at
        // step 56, has no counterpart within the 60 steps, so the run also ends with it off.
        if (s % 23 == 10) bodies[0]->GetComponent<Rigidbody>()->SetEnabled(false);
        if (s % 23 == 14) bodies[0]->GetComponent<Rigidbody>()->SetEnabled(true);
        // A shape on a resting body that leaves the grid (a position that is not a number) and
        // comes back to the same place.
        if (s == 20) {
            // Body 5 is an odd one and so a solid, hence the shape is made a trigger to give the
            // pair a contact to lose and regain. Body 5 makes no move of its own in steps 20 to
            // 23.
            statics[0]->SetIsTrigger(true);
            statics[0]->transform().SetLocalPosition(bodies[5]->transform().localPosition());
        }
        if (s == 21) statics[0]->transform().SetLocalPosition(glm::vec3(std::nanf(""), 0, 0));
        if (s == 23) statics[0]->transform().SetLocalPosition(bodies[5]->transform().localPosition());
        // Many shapes moving at once (more than the search takes one by one).
        if (s == 40)
            for (int i = 100; i < 200; ++i)
                statics[i]->transform().SetLocalPosition(statics[i]->transform().localPosition() +
                                                         glm::vec3(0.7f, 0, -0.4f));
        if (s == 30) {
            // A new shape on a resting body.
            GameObject* go = CreateGameObject("late");
            go->transform().SetLocalPosition(bodies[2]->transform().localPosition());
            go->AddComponent<ContactLog>();
            go->AddComponent<CircleCollider>()->SetIsTrigger(true);
        }
        World::Get().Frame(World::kFixedStep);
        Trace pairs;
        // Pairs are kept in the order the world lists them, not sorted, so the comparison covers
        // the order of contacts as well as which ones exist.
        for (const auto& p : PhysicsWorld::Get().contacts())
            pairs.push_back(p.a->gameObject()->name() + "|" + p.b->gameObject()->name());
        steps.push_back(pairs);
    }
    // A caller that does not need the events may pass null.
    if (trace) *trace = PhysicsTrace();
    return steps;
}

TEST_F(PhysicsTest, GridFindsExactlyTheContactsOfTestingEveryPair) {
    Trace reference;
    auto expected = RunField(7, true, 4, &reference);
    // Guards against an empty comparison: two runs that found nothing would agree as well.
    std::size_t total = 0;
    for (auto& s : expected) total += s.size();
    ASSERT_GT(total, 100u) << "the field should produce plenty of contacts";
    // With cells of 0.5 most larger shapes spread over many cells, while cells of 25 put the 40 by
    // 30 field into a handful. Neither may change the result, as the cell size is a matter of
    // speed alone.
    for (float cell : {0.5f, 4.0f, 25.0f}) {
        SCOPED_TRACE("cell size " + std::to_string(cell));
        Trace trace;
        auto steps = RunField(7, false, cell, &trace);
        ASSERT_EQ(steps.size(), expected.size());
        for (std::size_t i = 0; i < steps.size(); ++i) ASSERT_EQ(steps[i], expected[i]) << "step " << i;
        // Comparing inside EXPECT_TRUE keeps a failure from printing both long event lists. The
        // per-step check before it already names the first step that differs.
        EXPECT_TRUE(trace == reference) << "same events in the same order";
    }
}

TEST_F(PhysicsTest, EventsComeInCreationOrderEachStep) {
    // Shapes created in a scrambled spatial order, all entered in one step.
    CircleCollider* mower = Circle("mower", {0, 0}, 3, true, Body::Dynamic);
    Trace names;
    // The creation order 4, 0, 3, 1, 2 differs from the order along X, so a result sorted by
    // position or by grid cell would fail. The shapes sit at X from -2 to 2, well inside the
    // mower's radius of 3.
    for (int i : {4, 0, 3, 1, 2}) {
        std::string n = "g" + std::to_string(i);
        Circle(n, {static_cast<float>(i) - 2, 0}, 0.3f, true);
        names.push_back(n);
    }
    Step();
    Trace expected;
    for (const auto& n : names) {
        expected.push_back("mower+" + n);
        expected.push_back(n + "+mower");
    }
    EXPECT_EQ(TakeTrace(), expected);
    // Ends before starts within a step.
    auto* extra = Circle("extra", {20, 0}, 0.3f, true);
    {
        glm::vec3 p = mower->transform().localPosition();
        p.x = 20;
        mower->transform().SetLocalPosition(p);
    }
    Step();
    Trace t = TakeTrace();
    // Five contacts end and one starts, each told to two sides: 5 * 2 + 2 = 12. The first ten
    // entries are the ends, so the first start is at index 10.
    ASSERT_EQ(t.size(), 12u);
    EXPECT_EQ(t.front(), "mower-g4");
    EXPECT_EQ(t[10], "mower+extra");
    (void)extra;
}

TEST_F(PhysicsTest, AShapeMadeAheadAndRenumberedMeetsContactsAsIfMadeWhenShown) {
    CircleCollider* mower = Circle("mower", {0, 0}, 3, true, Body::Dynamic);
    CircleCollider* ahead = Circle("ahead", {40, 0}, 0.3f, true);
    ahead->gameObject()->SetActive(false);
    Circle("later", {41, 0}, 0.3f, true);
    // While it is in the world its serial stays: contacts already filed keep their keys.
    mower->TakeNewSerial();
    // This shape is inactive, so it does take a new serial and now ranks behind "later", which was
    // created after it. That gives a shape prepared in advance the place it would have had if made
    // at this moment.
    ahead->TakeNewSerial();
    ahead->gameObject()->SetActive(true);
    {
        glm::vec3 p = mower->transform().localPosition();
        p.x = 40.5f;
        mower->transform().SetLocalPosition(p);
    }
    Step();
    // The mower is named first in both pairs, which shows that its own request was ignored. With a
    // new serial it would rank behind "later", and "later+mower" would come first.
    EXPECT_EQ(TakeTrace(), (Trace{"mower+later", "later+mower", "mower+ahead", "ahead+mower"}));
}

TEST_F(PhysicsTest, SolidsPushMovingBodiesOutAlongTheShortestWay) {
    // Driven into a house face every step, a bot stays at the face.
    Box("house", {5, 0}, {2, 2}, false);
    // The house's near face is at x = 4, so a circle of radius 0.5 stops at 3.5. It gets there
    // after six moves of 0.25; from then on each move takes it 0.25 into the wall and the step
    // pushes it back by the same amount.
    CircleCollider* bot = Circle("bot", {2, 0.3f}, 0.5f, false, Body::Dynamic);
    for (int i = 0; i < 20; ++i) {
        bot->transform().SetLocalPosition(bot->transform().localPosition() + glm::vec3(0.25f, 0, 0));
        Step();
    }
    EXPECT_NEAR(bot->transform().position().x, 3.5f, 1e-4f);
    // The push follows the face's normal, so the sideways position must not creep even over many
    // pushes.
    EXPECT_NEAR(bot->transform().position().z, 0.3f, 1e-5f);

    // A mower that senses the field through a trigger stops at a wall all the same, while a
    // moving solid does not shove it.
    Box("hedge", {5, 20}, {2, 2}, false);
    // The body's collider is a trigger here, yet a static solid still pushes it out. Push-out
    // between two moving bodies, by contrast, needs both to be solid.
    CircleCollider* mower = Circle("mower", {2, 20}, 0.5f, true, Body::Dynamic);
    for (int i = 0; i < 20; ++i) {
        mower->transform().SetLocalPosition(mower->transform().localPosition() + glm::vec3(0.25f, 0, 0));
        Step();
    }
    EXPECT_NEAR(mower->transform().position().x, 3.5f, 1e-4f);

    // A house turned 45 degrees stops it at the corner.
    Box("turned", {5, 10}, {2, 2}, false, Body::None, 45);
    CircleCollider* bot2 = Circle("bot2", {2, 10}, 0.5f, false, Body::Dynamic);
    for (int i = 0; i < 20; ++i) {
        bot2->transform().SetLocalPosition(bot2->transform().localPosition() + glm::vec3(0.25f, 0, 0));
        Step();
    }
    // The half diagonal of a 2 by 2 box is the square root of 2, so the corner points at x =
    // 3.586. Less the radius of 0.5, the circle rests at about 3.086.
    EXPECT_NEAR(bot2->transform().position().x, 5 - std::sqrt(2.0f) - 0.5f, 1e-3f);

    // Two moving bodies share the way out by inverse mass; a trigger pushes nothing.
    CircleCollider* light = Circle("light", {20, 0}, 1, false, Body::Dynamic);
    CircleCollider* heavy = Circle("heavy", {21.6f, 0}, 1, false, Body::Dynamic);
    heavy->GetComponent<Rigidbody>()->mass = 3;
    // Placed off the line in Z, so that if a trigger did push, the light body's Z would change.
    // The last check of this block looks for that.
    Circle("ghost", {20, 0.5f}, 1, true);
    Step();
    // The radii sum to 2 and the centres are 1.6 apart, so the overlap is 0.4. Inverse masses of 1
    // and 1/3 split it three to one: the light body moves by 0.3 and the heavy one by 0.1.
    EXPECT_NEAR(light->transform().position().x, 20 - 0.3f, 1e-4f);
    EXPECT_NEAR(heavy->transform().position().x, 21.6f + 0.1f, 1e-4f);
    EXPECT_NEAR(light->transform().position().z, 0, 1e-6f);

    // Debris pushed against a wall loses the speed into it and keeps the rest.
    Box("wall", {40, 0}, {2, 20}, false);
    // The wall's near face is at x = 39, so the circle already overlaps it by 0.1 before the
    // velocity adds more. It ends at 39 - 0.5 = 38.5.
    CircleCollider* part = Circle("part", {38.6f, 0}, 0.5f, false, Body::Dynamic);
    auto* rb = part->GetComponent<Rigidbody>();
    rb->SetVelocity({5, 0, 2});
    // Without friction the speed along the wall must come through unchanged, so the check can ask
    // for exactly 2.
    rb->friction = 0;
    Step();
    EXPECT_NEAR(part->transform().position().x, 38.5f, 1e-4f);
    EXPECT_FLOAT_EQ(rb->velocity().x, 0);
    EXPECT_FLOAT_EQ(rb->velocity().z, 2);
}

TEST_F(PhysicsTest, CapsuleFootprintFollowsItsAxisOnTheGround) {
    struct Probe {
        glm::vec2 at;
        bool inside;
    };
    struct Case {
        const char* what;
        glm::vec3 euler;
        CapsuleCollider::Direction dir;
        glm::vec3 center;
        float scale;
        std::vector<Probe> probes;  // circles of radius 0.5
    };
    const float k = std::sin(glm::radians(60.0f));  // a 60-degree pitch leaves this much of Y on the ground
    // Probes come in pairs 0.1 either side of the expected edge. For the disc, the radius of 1
    // plus the probe's 0.5 puts the edge at 1.5, so 1.4 touches and 1.6 does not. With scale 2 the
    // radius gives 2.5, the raised centre lands at 10 * k and the straight half reaches 8 * k
    // further.
    const Case cases[] = {
        {"upright: a disc",
         {0, 0, 0},
         CapsuleCollider::Direction::Y,
         {0, 0, 0},
         1,
         {{{1.4f, 0}, true}, {{1.6f, 0}, false}, {{0, 4}, false}}},
        {"along local Z, turned to world X",
         {0, 90, 0},
         CapsuleCollider::Direction::Z,
         {0, 0, 0},
         1,
         {{{5.4f, 0}, true}, {{5.6f, 0}, false}, {{0, 1.4f}, true}, {{0, 1.6f}, false}}},
        {"camera pitched 60: along the view's up on the ground",
         {60, 0, 0},
         CapsuleCollider::Direction::Y,
         {0, 0, 0},
         1,
         {{{0, 4 * k + 1.4f}, true}, {{0, 4 * k + 1.6f}, false}, {{1.6f, 0}, false}}},
        {"pitched, raised centre and doubled scale",
         {60, 0, 0},
         CapsuleCollider::Direction::Y,
         {0, 5, 0},
         2,
         {{{0, 10 * k + 8 * k + 2.4f}, true},
          {{0, 10 * k + 8 * k + 2.6f}, false},
          {{2.6f, 10 * k}, false},
          {{2.4f, 10 * k}, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Get().Reset();
        GameObject* cam = Place("cam", {0, 0}, Body::Kinematic);
        cam->transform().SetLocalEulerAngles(c.euler);
        cam->transform().SetLocalScale(glm::vec3(c.scale));
        auto* capsule = cam->AddComponent<CapsuleCollider>();
        capsule->SetIsTrigger(true);
        capsule->SetRadius(1);
        // Height 10 with radius 1 leaves a straight part of 10 / 2 - 1 = 4 to each side of the
        // centre. This is the 4 in the expectations, and it doubles to 8 with the scale.
        capsule->SetHeight(10);
        capsule->SetDirection(c.dir);
        capsule->SetCenter(c.center);
        std::vector<CircleCollider*> probes;
        // The probes share one name because they are told apart by pointer through Touching and
        // not through the trace.
        for (const Probe& p : c.probes) probes.push_back(Circle("p", p.at, 0.5f, true));
        Step();
        for (std::size_t i = 0; i < probes.size(); ++i)
            EXPECT_EQ(Touching(capsule, probes[i]), c.probes[i].inside) << "probe " << i;
    }
}

TEST_F(PhysicsTest, DebrisFallsBouncesAndSleeps) {
    // The part has no collider. Landing is handled by the body against the ground level, so no
    // floor shape is needed.
    GameObject* part = Place("part", {0, 0}, Body::Dynamic);
    {
        glm::vec3 p = part->transform().localPosition();
        p.y = 5;
        part->transform().SetLocalPosition(p);
    }
    auto* rb = part->GetComponent<Rigidbody>();
    rb->useGravity = true;
    rb->bounciness = 0.5f;
    float peakAfterBounce = 0;
    bool landed = false;
    int steps = 0;
    for (; steps < 500 && !rb->IsSleeping(); ++steps) {
        Step();
        float y = part->transform().position().y;
        EXPECT_GE(y, 0.0f);
        // The exact comparison relies on landing to set the height to ground level itself and not
        // to some small value near it.
        if (y == 0.0f) landed = true;
        if (landed) peakAfterBounce = std::max(peakAfterBounce, y);
    }
    EXPECT_TRUE(landed);
    // Half the impact speed back: a quarter of the drop height.
    EXPECT_NEAR(peakAfterBounce, 1.25f, 0.15f);
    EXPECT_TRUE(rb->IsSleeping());
    // A fall from 5 takes about 1.01 seconds. With half the speed kept at each bounce, the whole
    // motion adds up to about three times that, or some 151 steps of 0.02 seconds, so 250 leaves
    // room without letting it jitter on.
    EXPECT_LT(steps, 250);
    // A sleeping body must not gather speed from gravity, so ten more steps leave it exactly in
    // place.
    Step(10);
    EXPECT_EQ(part->transform().position(), glm::vec3(0, 0, 0));

    // A house's part: kinematic until hit, then an impulse sends it up and away, spinning.
    GameObject* house = CreateGameObject("house");
    house->transform().SetLocalPosition({10, 0, 0});
    GameObject* piece = Place("piece", {1, 0}, Body::Kinematic, 0, house);
    {
        glm::vec3 p = piece->transform().localPosition();
        p.y = 0.5f;
        piece->transform().SetLocalPosition(p);
    }
    auto* prb = piece->GetComponent<Rigidbody>();
    prb->useGravity = true;
    // The ground is met when the body's origin is at this height, so the piece comes to rest at y
    // = 0.5 and not at 0.
    prb->groundOffset = 0.5f;
    // The impulse is dropped, not saved up. If it were kept until the body turns dynamic, the peak
    // checked further down would be far higher.
    prb->AddForce({0, 100, 0}, ForceMode::Impulse);
    Step(5);
    EXPECT_EQ(piece->transform().position(), glm::vec3(11, 0.5f, 0)) << "kinematic: forces do nothing";
    prb->SetKinematic(false);
    prb->AddForce(glm::vec3(1, 1, -1) * 3.0f, ForceMode::Impulse);
    prb->AddTorque({0, 0, 4}, ForceMode::Impulse);
    float top = 0;
    for (int i = 0; i < 500 && !prb->IsSleeping(); ++i) {
        Step();
        top = std::max(top, piece->transform().position().y);
    }
    glm::vec3 rest = piece->transform().position();
    EXPECT_TRUE(prb->IsSleeping());
    // The impulse of 3 upward becomes a speed of 3 at mass 1, and a rise of v * v / (2 * g) = 9 /
    // 19.62, about 0.46, on top of the start at 0.5.
    EXPECT_NEAR(top, 0.5f + 9.0f / (2 * 9.81f), 0.1f);
    EXPECT_NEAR(rest.y, 0.5f, 1e-6f);
    // The flight lasts about 2 * 3 / 9.81 = 0.61 seconds, which at a speed of 3 covers about 1.8
    // units. The bounds ask for 0.3 in the right direction, leaving bounce and friction free.
    EXPECT_GT(rest.x, 11.3f);
    EXPECT_LT(rest.z, -0.3f);
    EXPECT_GT(std::abs(piece->transform().eulerAngles().z - 0.0f), 1.0f) << "it turned";
    prb->SetVelocity({0, 2, 0});
    EXPECT_FALSE(prb->IsSleeping()) << "setting a velocity wakes it";
}

TEST_F(PhysicsTest, RaycastReturnsTheNearestShapeAllowed) {
    // Along the X axis the grass starts at 2.5, the house at 5 and the tree at 8.5. The fourth
    // circle, at Z = 3 with radius 0.5, lies clear of the ray and must not be returned.
    CircleCollider* grass = Circle("grass", {3, 0}, 0.5f, true);
    BoxCollider* house = Box("house", {6, 0}, {2, 2}, false);
    CircleCollider* tree = Circle("tree", {9, 0}, 0.5f, false);
    Circle("aside", {4, 3}, 0.5f, false);
    struct Case {
        const char* what;
        glm::vec3 origin, dir;
        float maxDistance;
        bool hitTriggers;
        const Collider* reject;
        const Collider* expected;
        float distance;
    };
    // Distances are measured on the ground: the downward ray still reports 2.5 and not its slanted
    // length. A ray with no ground direction has nothing to follow and misses. Coming from x = 20,
    // the tree is met at its far edge, 20 - 9.5 = 10.5.
    const Case cases[] = {
        {"triggers count by default", {0, 2, 0}, {1, 0, 0}, Physics::kInfinity, true, nullptr, grass, 2.5f},
        {"triggers skipped", {0, 2, 0}, {1, 0, 0}, Physics::kInfinity, false, nullptr, house, 5},
        {"too short", {0, 2, 0}, {1, 0, 0}, 2, true, nullptr, nullptr, 0},
        {"filter skips the house", {0, 0, 0}, {1, 0, 0}, Physics::kInfinity, false, house, tree, 8.5f},
        {"starting inside a shape skips it",
         {3, 0, 0},
         {1, 0, 0},
         Physics::kInfinity,
         true,
         nullptr,
         house,
         2},
        {"a downward ray runs on the ground",
         {0, 9, 0},
         {1, -3, 0},
         Physics::kInfinity,
         true,
         nullptr,
         grass,
         2.5f},
        {"straight down hits nothing", {3, 9, 0}, {0, -1, 0}, Physics::kInfinity, true, nullptr, nullptr, 0},
        {"backwards from beyond", {20, 0, 0}, {-1, 0, 0}, Physics::kInfinity, true, nullptr, tree, 10.5f},
    };
    Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastFilter filter;
        filter.hitTriggers = c.hitTriggers;
        // The filter returns true for shapes that may be hit. Without one, as in the entries with
        // no rejected shape, nothing is refused on this ground.
        if (c.reject) filter.accept = [&](const Collider& col) { return &col != c.reject; };
        RaycastHit hit;
        bool any = Physics::Raycast(c.origin, c.dir, hit, c.maxDistance, filter);
        EXPECT_EQ(any, c.expected != nullptr);
        // A new hit record is used for each entry, so on a miss the collider must read null.
        EXPECT_EQ(hit.collider, c.expected);
        if (c.expected) {
            EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        }
    }
    RaycastHit hit;
    // Comes at the house from below in Z. The hit lies on the face at Z = -1, and the normal
    // points back towards the ray's origin.
    ASSERT_TRUE(Physics::Raycast({6, 0, -10}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject(), house->gameObject());
    EXPECT_NEAR(hit.point.z, -1, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
    // A shape disabled since the last step is gone from queries at once; a new one is there.
    house->SetEnabled(false);
    // No Step lies between the change and the query. The braces switch triggers off and leave the
    // filter empty, so the grass is passed over and the tree is next in line.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, Physics::kInfinity, {false, {}}));
    EXPECT_EQ(hit.collider, tree);
    // Its near edge at 6.5 comes before the tree's at 8.5, so finding the tree would mean the new
    // shape was not seen yet.
    CircleCollider* fresh = Circle("fresh", {7, 0}, 0.5f, false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, Physics::kInfinity, {false, {}}));
    EXPECT_EQ(hit.collider, fresh);
}

TEST_F(PhysicsTest, SceneDataSetsColliderFieldsAndBadValuesAreLoggedOnce) {
    // The camera is pitched by 60 degrees, so the capsule lies partly along Z. Its centre falls at
    // about -5 + 0.8 * 0.866 = -4.31, and the straight half of 2.5 adds 2.17 before the radius of
    // 1.5. It ends near Z = -0.64, well inside the region from -4 to 0. The tree's radius and the
    // log's direction are the two bad values.
    WriteScene("Field", R"({"roots": [
        {"name": "Main Camera", "position": [0, 10, -5], "rotation": [60, 0, 0], "children": [
            {"name": "OnOffMesh", "tag": "OnOffMesh", "components": [
                {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
                {"type": "CapsuleCollider", "isTrigger": true, "radius": 1.5, "height": 8,
                 "center": [0, 0.8, 0], "direction": "Y"},
                {"type": "ContactLog"}]}]},
        {"name": "region", "position": [0, 0, -2], "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [4, 1, 4]}, {"type": "ContactLog"}]},
        {"name": "tree", "position": [30, 0, 0], "components": [
            {"type": "CircleCollider", "radius": -2}, {"type": "ContactLog"}]},
        {"name": "log", "position": [40, 0, 0], "components": [
            {"type": "CapsuleCollider", "direction": 7, "radius": 1, "height": 9}]}
    ]})");
    LoadNow("Field");
    Step();
    GameObject* mesh = FindByPath("Main Camera/OnOffMesh");
    ASSERT_NE(mesh, nullptr);
    auto* capsule = mesh->GetComponent<CapsuleCollider>();
    EXPECT_TRUE(capsule->isTrigger());
    EXPECT_FLOAT_EQ(capsule->radius(), 1.5f);
    EXPECT_FLOAT_EQ(capsule->height(), 8);
    EXPECT_EQ(capsule->center(), glm::vec3(0, 0.8f, 0));
    EXPECT_EQ(capsule->attachedRigidbody(), mesh->GetComponent<Rigidbody>());
    // The fields read by name, as the scenario runner does.
    for (const char* field : {"radius", "height", "center", "isTrigger", "direction"})
        EXPECT_NE(capsule->typeInfo().FindField(field), nullptr) << field;
    EXPECT_NE(FindByPath("region")->GetComponent<BoxCollider>()->typeInfo().FindField("size"), nullptr);
    EXPECT_EQ(PhysicsTrace(), (Trace{"OnOffMesh+region", "region+OnOffMesh"}));

    // Taking the captured lines also empties the store, so the later check sees just what the ten
    // further frames log.
    auto lines = Log::TakeCaptured();
    EXPECT_TRUE(LogHas(lines, "CircleCollider on tree: radius"));
    EXPECT_TRUE(LogHas(lines, "CapsuleCollider on log: direction"));
    Frame(10);
    EXPECT_FALSE(LogHas(Log::TakeCaptured(), "Collider on")) << "once per collider";
    // The bad radius reads as its size, the bad direction as upright.
    PlaneBounds tb = FindByPath("tree")->GetComponent<CircleCollider>()->bounds();
    // A radius of -2 counts as 2, which makes the circle 4 across.
    EXPECT_FLOAT_EQ(tb.size().x, 4);
    PlaneBounds lb = FindByPath("log")->GetComponent<CapsuleCollider>()->bounds();
    // Standing upright, the capsule leaves a disc 2 across. Lying along the ground it would
    // measure 9 along its axis.
    EXPECT_FLOAT_EQ(lb.size().y, 2);
}

// ---------------------------------------------------------------------------------------------
// Geometry: overlap against an independent point test, and the separation being the shortest.

bool PointInside(const physics::Shape& s, glm::vec2 p) {
    glm::vec2 rel = p - s.center;
    switch (s.kind) {
        case physics::ShapeKind::Circle:
            // Strict comparison, here and below: a point on the edge is outside, in line with
            // touching shapes not overlapping.
            return glm::length(rel) < s.radius;
        case physics::ShapeKind::Box:
            return std::abs(glm::dot(rel, s.axis)) < s.half.x &&
                   std::abs(glm::dot(rel, physics::Perp(s.axis))) < s.half.y;
        case physics::ShapeKind::Stadium: {
            // Finds the nearest point on the straight core by clamping the projection to its ends.
            // The shape is what lies within the radius of that point.
            float t = std::clamp(glm::dot(rel, s.axis), -s.half.x, s.half.x);
            return glm::length(rel - s.axis * t) < s.radius;
        }
    }
    return false;
}

// The axis is normalised here, so a caller may pass any direction except zero, which has no
// direction to keep.
physics::Shape MakeShape(physics::ShapeKind kind, glm::vec2 center, glm::vec2 axis, glm::vec2 half,
                         float radius) {
    physics::Shape s;
    s.kind = kind;
    s.center = center;
    s.axis = glm::normalize(axis);
    s.half = half;
    s.radius = radius;
    return s;
}

TEST(PhysicsGeometry, EdgeCasesOfLinedUpAndTouchingShapes) {
    using K = physics::ShapeKind;
    struct Case {
        const char* what;
        physics::Shape a, b;
        bool overlap;
        float depth;
    };
    // Each depth can be worked out by hand. Stadiums in line reach 2 + 0.5 each, so at a distance
    // of 4.5 they overlap by 5 - 4.5 = 0.5. A circle centred in a box leaves over the nearer side:
    // 1 + 0.5 = 1.5. For the crossing stadiums the second one's lower end is at -2.5, so lifting
    // it clear takes 2.5 plus both radii, 3.5, which is less than the 3 + 1 = 4 needed sideways.
    const Case cases[] = {
        {"stadiums on one line, apart", MakeShape(K::Stadium, {0, 0}, {1, 0}, {2, 0}, 0.5f),
         MakeShape(K::Stadium, {6, 0}, {1, 0}, {2, 0}, 0.5f), false, 0},
        {"stadiums on one line, ends overlapping", MakeShape(K::Stadium, {0, 0}, {1, 0}, {2, 0}, 0.5f),
         MakeShape(K::Stadium, {4.5f, 0}, {1, 0}, {2, 0}, 0.5f), true, 0.5f},
        {"boxes sharing a face", MakeShape(K::Box, {0, 0}, {1, 0}, {1, 1}, 0),
         MakeShape(K::Box, {2, 0.5f}, {1, 0}, {1, 1}, 0), false, 0},
        {"circle touching a box", MakeShape(K::Circle, {2, 0}, {1, 0}, {0, 0}, 1),
         MakeShape(K::Box, {0, 0}, {1, 0}, {1, 1}, 0), false, 0},
        {"circle centred in a box", MakeShape(K::Circle, {0, 0}, {1, 0}, {0, 0}, 0.5f),
         MakeShape(K::Box, {0, 0}, {1, 0}, {1, 2}, 0), true, 1.5f},
        {"circles on one spot", MakeShape(K::Circle, {1, 1}, {1, 0}, {0, 0}, 0.5f),
         MakeShape(K::Circle, {1, 1}, {1, 0}, {0, 0}, 0.25f), true, 0.75f},
        {"crossing stadiums", MakeShape(K::Stadium, {0, 0}, {1, 0}, {3, 0}, 0.5f),
         MakeShape(K::Stadium, {0, 0.5f}, {0, 1}, {3, 0}, 0.5f), true, 3.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        physics::Separation sep;
        EXPECT_EQ(physics::Overlap(c.a, c.b, &sep), c.overlap);
        if (c.overlap) {
            EXPECT_NEAR(sep.depth, c.depth, 1e-5f);
        }
        EXPECT_EQ(physics::Overlap(c.b, c.a), c.overlap) << "either order";
    }
}

TEST(PhysicsGeometry, OverlapIsExactAndItsSeparationIsTheShortest) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-2, 2), ext(0.1f, 1.5f), ang(0, 6.2831853f);
    // Kind 1 is given two half extents and no radius, the fields of a box, while the others get a
    // radius and one half extent. The numbers therefore rely on the order of the enum.
    auto random = [&](int kind) {
        physics::Shape s;
        s.kind = static_cast<physics::ShapeKind>(kind);
        s.center = {pos(rng), pos(rng)};
        float a = ang(rng);
        s.axis = {std::cos(a), std::sin(a)};
        s.half = {ext(rng), kind == 1 ? ext(rng) : 0.0f};
        s.radius = kind == 1 ? 0.0f : ext(rng) * 0.7f;
        return s;
    };
    int overlaps = 0;
    for (int i = 0; i < 3000; ++i) {
        // The two remainders step through all nine ordered combinations of kinds, so each shape is
        // tried on both sides.
        physics::Shape a = random(i % 3), b = random((i / 3) % 3);
        physics::Separation sep;
        bool hit = physics::Overlap(a, b, &sep);
        // A sample point inside both proves an overlap.
        bool sampled = false;
        // Samples 41 by 41 points, 0.2 apart, from -4 to 4. The proof works one way: finding no
        // common point does not show that the shapes are apart, as a thin overlap can fall between
        // samples, so that case is not judged.
        for (int sx = 0; sx <= 40 && !sampled; ++sx)
            for (int sz = 0; sz <= 40 && !sampled; ++sz) {
                glm::vec2 p{-4 + sx * 0.2f, -4 + sz * 0.2f};
                sampled = PointInside(a, p) && PointInside(b, p);
            }
        if (sampled) {
            ASSERT_TRUE(hit) << "pair " << i;
        }
        if (!hit) continue;
        ++overlaps;
        ASSERT_GT(sep.depth, 0.0f);
        ASSERT_NEAR(glm::length(sep.normal), 1.0f, 1e-4f);
        physics::Shape moved = a;
        // The normal is the direction in which the first shape leaves the second. The extra 0.001
        // takes it past mere contact and covers rounding.
        physics::Translate(moved, sep.normal * (sep.depth + 1e-3f));
        ASSERT_FALSE(physics::Overlap(moved, b)) << "the separation separates, pair " << i;
        // No direction gets out with less.
        if (sep.depth > 2e-3f) {
            // Tries directions 15 degrees apart with 0.001 less than the reported depth. If one of
            // them freed the shape, the depth would not be the shortest. Very shallow overlaps are
            // left out, since that margin would be most of their depth.
            for (int d = 0; d < 24; ++d) {
                float t = d * 6.2831853f / 24;
                physics::Shape m = a;
                physics::Translate(m, glm::vec2(std::cos(t), std::sin(t)) * (sep.depth - 1e-3f));
                ASSERT_TRUE(physics::Overlap(m, b)) << "a shorter way out exists, pair " << i << " dir " << d;
            }
        }
    }
    EXPECT_GT(overlaps, 500);
}

// The contact checks answer without a separation through quick paths; they must agree with the
// general test everywhere, most of all where shapes just touch. A big stadium (the camera's
// activation capsule) and boxes (grass regions, houses) are swept across each other's edges in
// steps far finer than the shapes.
TEST(PhysicsGeometry, QuickAnswersAgreeWithTheGeneralTestAcrossTheEdge) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> ang(0, 6.2831853f), ext(0.2f, 6.0f), unit(0, 1);
    int hits = 0, misses = 0;
    for (int i = 0; i < 400; ++i) {
        physics::Shape a, b;
        // Odd pairs are a stadium against a box, even pairs a box against a box.
        a.kind = i % 2 ? physics::ShapeKind::Stadium : physics::ShapeKind::Box;
        b.kind = physics::ShapeKind::Box;
        for (physics::Shape* s : {&a, &b}) {
            const float t = ang(rng);
            s->axis = {std::cos(t), std::sin(t)};
            s->half = {ext(rng), s->kind == physics::ShapeKind::Box ? ext(rng) : 0.0f};
            s->radius = s->kind == physics::ShapeKind::Box ? 0.0f : ext(rng);
        }
        // Centres up to 150 from the origin bring in the rounding of large coordinates, which is
        // what could make two ways of computing an edge disagree.
        a.center = {unit(rng) * 300 - 150, unit(rng) * 300 - 150};
        const float t = ang(rng);
        const glm::vec2 dir{std::cos(t), std::sin(t)};
        for (float d = 0; d < 20; d += 0.01f) {
            b.center = a.center + dir * d;
            physics::Separation sep;
            // Asking for a separation forces the general test; leaving it out on the next line
            // allows the quick paths. Both get the very same shapes, so small errors adding up in
            // d do not matter.
            const bool general = physics::Overlap(a, b, &sep);
            ASSERT_EQ(physics::Overlap(a, b), general) << "pair " << i << " at " << d;
            (general ? hits : misses)++;
        }
    }
    // Some 800,000 positions are compared in total. Both counts need a floor, since a sweep that
    // mostly hit or mostly missed would say little about the edge between.
    EXPECT_GT(hits, 50000);
    EXPECT_GT(misses, 50000);
}

// A kept answer's slack: moving one shape against the other by less than it, or both far
// across the field, never changes what the general test says.
TEST(PhysicsGeometry, AnAnswerHoldsWhileTheShapesMoveLessThanItsSlack) {
    using physics::ShapeKind;
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> ang(0, 6.2831853f), ext(0.2f, 8.0f), unit(0, 1);
    // These seven ordered pairs are the kinds tested for slack. Two boxes and two stadiums are not
    // among them, so nothing here vouches for those.
    const std::pair<ShapeKind, ShapeKind> kinds[] = {
        {ShapeKind::Stadium, ShapeKind::Box},    {ShapeKind::Box, ShapeKind::Stadium},
        {ShapeKind::Stadium, ShapeKind::Circle}, {ShapeKind::Circle, ShapeKind::Stadium},
        {ShapeKind::Circle, ShapeKind::Circle},  {ShapeKind::Circle, ShapeKind::Box},
        {ShapeKind::Box, ShapeKind::Circle}};
    int withSlack = 0;
    for (int i = 0; i < 7000; ++i) {
        physics::Shape a, b;
        a.kind = kinds[i % 7].first;
        b.kind = kinds[i % 7].second;
        for (physics::Shape* s : {&a, &b}) {
            const float t = ang(rng);
            s->axis = {std::cos(t), std::sin(t)};
            s->half = {s->kind == ShapeKind::Circle ? 0.0f : ext(rng),
                       s->kind == ShapeKind::Box ? ext(rng) : 0.0f};
            s->radius = s->kind == ShapeKind::Box ? 0.0f : ext(rng);
            s->center = {unit(rng) * 200 - 100, unit(rng) * 200 - 100};
        }
        // Replaces the centre drawn in the loop with one within 15 of the first shape on each
        // axis. Centres drawn over the whole field would leave most pairs far apart.
        b.center = a.center + glm::vec2(unit(rng) * 30 - 15, unit(rng) * 30 - 15);
        const bool answer = physics::Overlap(a, b);
        // The slack belongs to this particular answer: for a hit it is how far the shapes may move
        // and still overlap, for a miss how far they may move and stay apart.
        const float slack = physics::OverlapSlack(a, b, answer);
        ASSERT_GE(slack, 0.0f);
        // Zero promises nothing, so there is no move to try.
        if (slack == 0.0f) continue;
        ++withSlack;
        for (int k = 0; k < 16; ++k) {
            // The first move uses 99.9 percent of the slack, the hardest case allowed; the other
            // fifteen use random shares of it.
            const float t = ang(rng), r = slack * (k == 0 ? 0.999f : unit(rng));
            physics::Shape movedA = a, movedB = b;
            physics::Translate(movedB, glm::vec2(std::cos(t), std::sin(t)) * r);
            // Both carried far along too: the rounding of the bigger coordinates.
            const glm::vec2 carry = glm::vec2(unit(rng) - 0.5f, unit(rng) - 0.5f) * 100.0f;
            // The same carry goes to both shapes, so their relative position stays the same apart
            // from rounding, which the slack has to cover.
            physics::Translate(movedA, carry);
            physics::Translate(movedB, carry);
            physics::Separation sep;
            ASSERT_EQ(physics::Overlap(movedA, movedB, &sep), answer) << "pair " << i << " move " << k;
            ASSERT_EQ(physics::Overlap(movedA, movedB), answer) << "pair " << i << " move " << k;
        }
    }
    // A slack that always came out as zero would pass the loop without testing anything, so more
    // than 4000 of the 7000 pairs must have one.
    EXPECT_GT(withSlack, 4000);
}

}  // namespace
}  // namespace mower
