// Tweens through the headless engine: end states of every kind, loops, sequence timing and
// callback order, overlapping tweens, kills, destroyed targets, the two clocks, bad input, and
// dialogs in a loaded scene that slide, destroy themselves and die with their scene.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/engine_fixture.h"
#include "platform/tween.h"

namespace mower {

// Anything with a colour, as UI images and texts have.
class TweenTinted : public Component {
    MOWER_COMPONENT(TweenTinted, Component)
public:
    // ToColor and Fade get the bare component in these tests and are expected to change this
    // member: ToColor changes the whole colour, Fade changes alpha alone.
    Color color;
};
MOWER_REGISTER(TweenTinted)

// A dialog as the menus use them: slides in at start, idles with a linked sequence, slides out
// and destroys itself.
class TweenDialog : public Component {
    MOWER_COMPONENT(TweenDialog, Component)
public:
    // Both counters are static so that a test can still read them after the dialog has destroyed
    // itself. They outlive a test as well, so TweenSceneTest sets them back to zero before loading
    // its scene.
    static inline int ticks = 0;
    static inline int closed = 0;
    void Start() override {
        // The slide starts from wherever the scene put the dialog. In the "Menu" scene that is y =
        // -1000, so it covers 1200 units in one second and rests at 200.
        Tween::LocalMoveY(this, 200, 1.0f);
        // This sequence holds just a wait and a callback, so no item gives it a target whose end
        // could stop it. SetOwner ties it to this component; otherwise the endless loop would go
        // on calling a lambda that holds a dead this. A tick from an object with another name adds
        // 100, which makes it stand out in the count.
        Tween::Sequence()
            .AppendInterval(0.5f)
            .AppendCallback([this] { ticks += name() == "Dialog" ? 1 : 100; })
            .SetLoops(-1)
            .SetOwner(this);
    }
    // Closing doesn't stop the idle sequence, so ticks keep counting during the 1.5 s slide. They
    // end when the completion callback destroys the object, which is also the target of the tween
    // that is just completing.
    void Close() {
        Tween::LocalMoveY(this, 1200, 1.5f).OnComplete([this] {
            ++closed;
            Destroy(gameObject());
        });
    }
};
MOWER_REGISTER(TweenDialog)

namespace {

// A tolerance of 0 asks for exact equality, used where a finished tween must leave its very end
// value. World positions and angles are computed through the parent's transform or from a
// rotation, so their checks pass a small tolerance instead.
void ExpectVec(glm::vec3 got, glm::vec3 want, float tol = 0) {
    for (int i = 0; i < 3; ++i) {
        if (tol == 0)
            EXPECT_EQ(got[i], want[i]) << "axis " << i;
        else
            EXPECT_NEAR(got[i], want[i], tol) << "axis " << i;
    }
}

class TweenTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Drops what was logged during the setup, so that a later check for an empty log sees the
        // test's own lines alone.
        Log::TakeCaptured();
        // A parent that moves, turns and scales, so world and local values differ.
        parent_ = CreateGameObject("parent");
        // Worked through for local (6, 7, 8): the scale of 2 gives (12, 14, 16), the quarter turn
        // about y gives (16, 14, -12), and the offset gives world (26, 14, -12). A tween that
        // mixed up local and world space would miss its target by a wide margin.
        parent_->transform().SetLocalPosition({10, 0, 0});
        parent_->transform().SetLocalEulerAngles({0, 90, 0});
        parent_->transform().SetLocalScale(glm::vec3(2));
        go_ = CreateGameObject("go", parent_);
    }
    // Runs enough frames of 1/60 s to cover the time, rounding up: 0.25 s is 15 frames, 0.51 s is
    // 30.6 and so 31. The small subtraction keeps a product that lands a hair above a whole number
    // from costing one frame more, which would upset checks made in the middle of a tween.
    static void Seconds(double s) { Frame(static_cast<int>(std::ceil(s * 60 - 1e-6))); }
    Transform& tr() { return go_->transform(); }

    GameObject* parent_ = nullptr;
    GameObject* go_ = nullptr;
    // Callbacks made by Note append their label here, so the vector records the order in which
    // they fired.
    std::vector<std::string> log_;
    std::function<void()> Note(std::string what) {
        return [this, what] { log_.push_back(what); };
    }
};

// ---------------------------------------------------------------------------------------------
// Kinds

TEST_F(TweenTest, EveryKindEndsExactlyOnItsTarget) {
    // make starts a tween of half a second on a fresh object, and check reads the state it must
    // leave behind. A new kind of tween needs just another row; the loop below does the timing and
    // the completion checks.
    struct Case {
        const char* name;
        std::function<Tween(GameObject*)> make;
        std::function<void(GameObject*)> check;
    };
    // Static, so the getters and setters below can use them without a capture. They keep their
    // values from row to row, which is why the loop sets them back before each case.
    static float number = 3;
    static Color tint{1, 1, 1, 1};
    // clang-format off
    const std::vector<Case> cases = {
        {"scale",
         [](GameObject* g) { return Tween::Scale(g, glm::vec3(1.2f, 1.5f, 0), 0.5f); },
         [](GameObject* g) { ExpectVec(g->transform().localScale(), {1.2f, 1.5f, 0}); }},
        {"scale uniform",
         [](GameObject* g) { return Tween::Scale(g, 0.0f, 0.5f); },
         [](GameObject* g) { ExpectVec(g->transform().localScale(), glm::vec3(0)); }},
        {"local move",
         [](GameObject* g) { return Tween::LocalMove(g, {1, 2, 3}, 0.5f); },
         [](GameObject* g) { ExpectVec(g->transform().localPosition(), {1, 2, 3}); }},
        {"local move x",
         [](GameObject* g) { return Tween::LocalMoveX(g, 5, 0.5f); },
         [](GameObject* g) { ExpectVec(g->transform().localPosition(), {5, 7, 8}); }},
        {"local move y",
         [](GameObject* g) { return Tween::LocalMoveY(&g->transform(), 5, 0.5f); },
         [](GameObject* g) { ExpectVec(g->transform().localPosition(), {6, 5, 8}); }},
        {"local move z",
         [](GameObject* g) { return Tween::LocalMoveZ(g, 5, 0.5f); },
         [](GameObject* g) { ExpectVec(g->transform().localPosition(), {6, 7, 5}); }},
        {"move (world)",
         [](GameObject* g) { return Tween::Move(g, {4, 6, 8}, 0.5f); },
         [](GameObject* g) { ExpectVec(g->transform().position(), {4, 6, 8}, 1e-4f); }},
        // Local (6, 7, 8) under the parent is world (26, 14, -12); only y moves.
        {"move y (world)",
         [](GameObject* g) { return Tween::MoveY(g, -3, 0.5f); },
         [](GameObject* g) { ExpectVec(g->transform().position(), {26, -3, -12}, 1e-4f); }},
        {"rotate (world)",
         [](GameObject* g) { return Tween::Rotate(g, {0, 45, 0}, 0.5f); },
         [](GameObject* g) {
             // The same turn seen both ways: the parent is already turned by 90 about y, so a
             // world angle of 45 needs a local one of 45 - 90 = -45, which reads back as 315.
             ExpectVec(g->transform().eulerAngles(), {0, 45, 0}, 1e-3f);
             ExpectVec(g->transform().localEulerAngles(), {0, 315, 0}, 1e-3f);
         }},
        {"local rotate",
         [](GameObject* g) { return Tween::LocalRotate(g, {0, 0, 10}, 0.5f); },
         [](GameObject* g) { ExpectVec(g->transform().localEulerAngles(), {0, 0, 10}, 1e-3f); }},
        {"jump (world)",
         [](GameObject* g) { return Tween::Jump(g, {4, 6, 8}, 3, 2, 0.5f); },
         [](GameObject* g) { ExpectVec(g->transform().position(), {4, 6, 8}, 1e-4f); }},
        {"local jump, no jump count",
         [](GameObject* g) { return Tween::LocalJump(g, {-230, -65, 0}, -110, 0, 0.5f); },
         [](GameObject* g) { ExpectVec(g->transform().localPosition(), {-230, -65, 0}); }},
        {"shake position",
         [](GameObject* g) { return Tween::ShakePosition(g, 0.5f, 100, 100, 90, true); },
         [](GameObject* g) { ExpectVec(g->transform().localPosition(), {6, 7, 8}); }},
        {"shake scale",
         [](GameObject* g) { return Tween::ShakeScale(g, 0.5f, glm::vec3(0.2f), 2, 90, false); },
         [](GameObject* g) { ExpectVec(g->transform().localScale(), glm::vec3(1)); }},
        {"float",
         [](GameObject* g) { return Tween::ToFloat(g, [] { return number; }, [](float v) { number = v; }, 20, 0.5f); },
         [](GameObject*) { EXPECT_EQ(number, 20.0f); }},
        {"colour by getter and setter",
         [](GameObject* g) {
             return Tween::ToColor(g, [] { return tint; }, [](const Color& c) { tint = c; },
                                   {0.1f, 0.2f, 0.3f, 0.4f}, 0.5f);
         },
         [](GameObject*) { EXPECT_EQ(tint, (Color{0.1f, 0.2f, 0.3f, 0.4f})); }},
        {"colour of a component",
         [](GameObject* g) { return Tween::ToColor(g->AddComponent<TweenTinted>(), Color{0, 0, 0, 1}, 0.5f); },
         [](GameObject* g) { EXPECT_EQ(g->GetComponent<TweenTinted>()->color, (Color{0, 0, 0, 1})); }},
        {"fade of a component",
         [](GameObject* g) {
             auto* t = g->AddComponent<TweenTinted>();
             // The start colour has three different channels, so the check shows that Fade moves
             // alpha to 0 and leaves red, green and blue as they were.
             t->color = {0.5f, 0.6f, 0.7f, 1};
             return Tween::Fade(t, 0, 0.5f);
         },
         [](GameObject* g) { EXPECT_EQ(g->GetComponent<TweenTinted>()->color, (Color{0.5f, 0.6f, 0.7f, 0})); }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* g = CreateGameObject(c.name, parent_);
        // Each axis starts at a different value away from zero. A move along one axis must then
        // keep the other two, as in (5, 7, 8) for x, and a shake must come back to exactly this
        // point.
        g->transform().SetLocalPosition({6, 7, 8});
        number = 3;
        tint = {1, 1, 1, 1};
        int completed = 0;
        Tween t = c.make(g).OnComplete([&] { ++completed; });
        // One frame first, to see the tween running, then the full 30 frames of its duration. That
        // is one frame more than it needs, so a second completion in the spare frame would show in
        // the count.
        Frame();
        EXPECT_TRUE(t.IsPlaying());
        Seconds(0.5);
        c.check(g);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(t.IsActive());
    }
    // No kind may log anything here, and that includes the local jump with a jump count of 0,
    // which is accepted quietly.
    EXPECT_TRUE(Log::TakeCaptured().empty());
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndEasesHitTheirEnds) {
    Tween::LocalMoveX(go_, 1, 1.0f);
    Seconds(0.5);
    EXPECT_NEAR(tr().localPosition().x, 0.75f, 1e-4f);  // 1 − (1 − 0.5)²

    // Progress outside 0 to 1 is held at the ends. The exact comparison matters: an ease that
    // ended at 0.9999 would leave a finished value short of its target.
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InOutSine, Ease::OutBack,
                   Ease::OutBounce, Ease::Flash, Ease::InFlash}) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_EQ(EaseValue(e, 0), 0.0f);
        EXPECT_EQ(EaseValue(e, 1), 1.0f);
        EXPECT_EQ(EaseValue(e, -1), 0.0f);
        EXPECT_EQ(EaseValue(e, 2), 1.0f);
    }
    EXPECT_FLOAT_EQ(EaseValue(Ease::Flash, 0.5f), 0.5f);
    EXPECT_LT(EaseValue(Ease::Flash, 0.25f), 0.1f);  // rests near the start...
    EXPECT_GT(EaseValue(Ease::Flash, 0.75f), 0.9f);  // ...and near the end
    EXPECT_FLOAT_EQ(EaseValue(Ease::InFlash, 0.5f), 0.125f);
    EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);  // overshoots
    // Compares neighbouring samples 0.01 apart. The last pair may reach past 1, where the ease
    // stays at its end value, so the comparison still holds.
    for (float t = 0; t < 1; t += 0.01f) {            // the flashes never turn back
        EXPECT_LE(EaseValue(Ease::Flash, t), EaseValue(Ease::Flash, t + 0.01f));
        EXPECT_LE(EaseValue(Ease::InFlash, t), EaseValue(Ease::InFlash, t + 0.01f));
    }
}

TEST_F(TweenTest, ArcsRiseByTheirPowerAndTurnsTakeTheShortWay) {
    // Starting from zero makes the numbers plain: halfway along a linear jump to x = 4 the object
    // is at x = 2, raised by the full power of 2.
    tr().SetLocalPosition({0, 0, 0});
    Tween::LocalJump(go_, {4, 0, 0}, 2, 1, 1.0f).SetEase(Ease::Linear);
    Seconds(0.5);
    ExpectVec(tr().localPosition(), {2, 2, 0}, 1e-3f);  // the top of the one hop

    GameObject* two = CreateGameObject("two");
    // A negative power dips instead of rising. Two jumps in one second take half a second each, so
    // 0.25 s is the middle of the first (x = 1, y = -1) and 0.5 s is where it touches the line
    // again (x = 2, y = 0).
    Tween::Jump(two, {4, 0, 0}, -1, 2, 1.0f).SetEase(Ease::Linear);
    Seconds(0.25);
    ExpectVec(two->transform().position(), {1, -1, 0}, 1e-3f);  // the bottom of the first dip
    Seconds(0.25);
    ExpectVec(two->transform().position(), {2, 0, 0}, 1e-3f);  // between the hops

    GameObject* turn = CreateGameObject("turn");
    Tween::LocalRotate(turn, {0, 270, 0}, 1.0f).SetEase(Ease::Linear);  // the short way is −90
    // With SetRelative the 360 counts as an amount to turn, so half the time gives 180. Taken the
    // short way, a full turn would be no turn at all. The other object goes from 0 towards -90 and
    // is at -45 halfway, read back as 315.
    GameObject* spin = CreateGameObject("spin");
    Tween::LocalRotate(spin, {0, 360, 0}, 1.0f).SetEase(Ease::Linear).SetRelative();
    Seconds(0.5);
    EXPECT_NEAR(turn->transform().localEulerAngles().y, 315, 1e-2f);
    EXPECT_NEAR(spin->transform().localEulerAngles().y, 180, 1e-2f);
}

TEST_F(TweenTest, ShakesStayWithinStrengthAndLeaveZAlone) {
    tr().SetLocalPosition({6, 7, 8});
    Tween::ShakePosition(go_, 1.0f, 100, 10, 90, false).SetEase(Ease::Linear);
    // The limits in the loop would also hold for an object that never moved, so the greatest
    // distance is kept to prove that it did.
    float farthest = 0;
    // 55 frames stop short of the 60 the shake lasts, so each sample is taken while it still runs.
    // The strength limits x and y separately, not the length of the offset, with a little room for
    // float rounding.
    for (int i = 0; i < 55; ++i) {
        Frame();
        const glm::vec3 off = tr().localPosition() - glm::vec3(6, 7, 8);
        EXPECT_EQ(off.z, 0.0f);
        EXPECT_LE(std::abs(off.x), 100.001f);
        EXPECT_LE(std::abs(off.y), 100.001f);
        farthest = std::max(farthest, glm::length(off));
    }
    EXPECT_GT(farthest, 50.0f);  // it did shake
}

// ---------------------------------------------------------------------------------------------
// Loops

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
    // One row is a loop setup, the time to run it, and the x and completion expected then. A
    // single loop always takes 0.5 s and moves x by 1.
    struct Case {
        int loops;
        LoopMode mode;
        bool relative;
        double seconds;
        float x;
        bool done;
    };
    // Time divided by 0.5 gives the loop. 1.25 s is 2.5 loops, so a restarting tween is halfway
    // through its third, at 0.5. A yoyo ends at 0 after an even number of loops and at 1 after an
    // odd one. 100.75 s is 201.5 loops, halfway back; 101.0 s is 202 loops, back at the start. The
    // long runs would also show any drift that builds up over the loops.
    const Case cases[] = {
        {3, LoopMode::Restart, false, 1.6, 1.0f, true},
        {3, LoopMode::Restart, false, 1.25, 0.5f, false},
        {2, LoopMode::Yoyo, false, 1.1, 0.0f, true},
        {3, LoopMode::Yoyo, false, 1.6, 1.0f, true},
        {2, LoopMode::Yoyo, false, 0.75, 0.5f, false},
        {-1, LoopMode::Restart, false, 100.25, 0.5f, false},
        {-1, LoopMode::Yoyo, false, 100.75, 0.5f, false},
        {-1, LoopMode::Yoyo, false, 101.0, 0.0f, false},
        // Relative ends are worked out once: every loop goes from 5 to 6.
        {3, LoopMode::Restart, true, 1.6, 6.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.loops) + (c.mode == LoopMode::Yoyo ? " yoyo " : " restart ") +
                     std::to_string(c.seconds));
        // Starts each row in an empty world, so the endless tweens of earlier rows don't run on
        // beside it.
        World::Get().Reset();
        GameObject* g = CreateGameObject("g");
        {
            glm::vec3 p = g->transform().localPosition();
            // A relative end of 1 is added to the start, 5 + 1 = 6. If the sum were taken anew in
            // each loop, three loops would end at 8.
            p.x = c.relative ? 5.0f : 0.0f;
            g->transform().SetLocalPosition(p);
        }
        int completed = 0;
        Tween t = Tween::LocalMoveX(g, 1, 0.5f)
                      .SetEase(Ease::Linear)
                      .SetLoops(c.loops, c.mode)
                      .SetRelative(c.relative)
                      .OnComplete([&] { ++completed; });
        Seconds(c.seconds);
        // A finished tween must sit exactly on its end, while one still running is compared with a
        // tolerance for the time summed up frame by frame.
        if (c.done)
            EXPECT_EQ(g->transform().localPosition().x, c.x);
        else
            EXPECT_NEAR(g->transform().localPosition().x, c.x, 2e-3f);
        EXPECT_EQ(completed, c.done ? 1 : 0);
        EXPECT_EQ(t.IsActive(), !c.done);
    }
}

// ---------------------------------------------------------------------------------------------
// Sequences

TEST_F(TweenTest, SequenceCallbacksFollowTheTimelineInInsertionOrder) {
    // Append puts an item at the end of the timeline, Join starts it together with the item
    // appended before, and Insert places it at a given time. The timeline here runs to 0.5 with
    // the x move, to 1.0 with the interval and to 1.25 with the nested sequence, whose own items
    // count from 1.0.
    auto build = [this](int loops) {
        auto s = Tween::Sequence();
        s.AppendCallback(Note("a@0"))
            .Append(Tween::LocalMoveX(go_, 1, 0.5f).OnComplete(Note("x done")))  // 0 .. 0.5
            .Join(Tween::Scale(go_, 2, 0.25f).OnComplete(Note("scale done")))    // 0 .. 0.25
            .AppendCallback(Note("b@0.5"))
            .Insert(0.25f, Note("c@0.25"))
            .Insert(0.25f, Tween::LocalMoveY(go_, 1, 0.25f).OnComplete(Note("y done")))  // 0.25 .. 0.5
            .AppendInterval(0.5f)
            .Append(
                Tween::Sequence().AppendCallback(Note("inner@1")).Append(Tween::LocalMoveZ(go_, 1, 0.25f)))
            .Insert(1.0f, Note("d@1"))
            .AppendCallback(Note("e@1.25"))
            .SetLoops(loops)
            .OnComplete(Note("done"));
        return s;
    };
    // Jumped over in one long frame, the items still come in timeline order.
    Sequence s = build(1);
    EXPECT_FLOAT_EQ(s.Duration(), 1.25f);
    // One step of 5 s passes over the whole timeline. Items are then run in order of their start,
    // and those with the same start in order of insertion. So "x done" comes before "scale done"
    // although the scale is shorter: both start at 0 and x was added first.
    World::Get().Frame(5.0f);
    EXPECT_EQ(log_, (std::vector<std::string>{"a@0", "x done", "scale done", "c@0.25", "y done", "b@0.5",
                                              "inner@1", "d@1", "e@1.25", "done"}));
    ExpectVec(tr().localPosition(), {1, 1, 1});
    EXPECT_FALSE(s.IsActive());

    // Frame by frame, twice over: each callback once per loop, the sequence's completion once.
    log_.clear();
    tr().SetLocalPosition(glm::vec3(0));
    build(2);
    // Two loops of 1.25 s take 2.5 s; the rest of the time would reveal a third loop or a second
    // completion.
    Seconds(3);
    // In small steps a completion comes when its time is reached, so "scale done" at 0.25 now
    // precedes "x done" at 0.5. Within the frame that reaches 0.5, the order of start and
    // insertion still decides: x, then y, then b.
    const std::vector<std::string> loop = {"a@0",   "scale done", "c@0.25", "x done", "y done",
                                           "b@0.5", "inner@1",    "d@1",    "e@1.25"};
    std::vector<std::string> want = loop;
    want.insert(want.end(), loop.begin(), loop.end());
    want.push_back("done");
    EXPECT_EQ(log_, want);
}

TEST_F(TweenTest, SequenceItemsStartFromWhereThePreviousOneLeftOff) {
    // A dialog's pulse: wait, up to 1.2 in 0.75 s, back to 1 in 0.15 s; the second starts from 1.2.
    int done = 0;
    auto s = Tween::Sequence()
                 .AppendInterval(1.0f)
                 .Append(Tween::Scale(go_, 1.2f, 0.75f).SetEase(Ease::Linear))
                 .Append(Tween::Scale(go_, 1.0f, 0.15f).SetEase(Ease::Linear))
                 .Append(Tween::LocalMoveX(go_, 3, 0.5f).SetDelay(0.5f))  // its delay is part of its slot
                 .OnComplete([&] { ++done; });
    // 1.0 of waiting, 0.75 up, 0.15 back, then 0.5 of delay and 0.5 of move make 2.9.
    EXPECT_FLOAT_EQ(s.Duration(), 2.9f);
    Seconds(0.9);
    ExpectVec(tr().localScale(), glm::vec3(1));
    Seconds(0.85);  // 1.75: the end of the first scale
    EXPECT_NEAR(tr().localScale().x, 1.2f, 1e-3f);
    // Now at 1.85 s, which is 0.1 of the 0.15 s way back: 1.2 - 0.2 * 2 / 3 is about 1.067. Had
    // this item read its start when it was made, it would go from 1 to 1 and show no movement.
    Seconds(0.1);  // two thirds of the way back
    EXPECT_NEAR(tr().localScale().x, 1.2f - 0.2f * 2 / 3, 2e-3f);
    // The move's slot begins at 1.9 s, and its delay holds x at 0 until 2.4 s.
    Seconds(0.45);  // 2.3: in the move's delay
    EXPECT_EQ(tr().localPosition().x, 0.0f);
    Seconds(0.6);
    ExpectVec(tr().localScale(), glm::vec3(1));
    EXPECT_EQ(tr().localPosition().x, 3.0f);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, SequenceEaseAndYoyoShapeTheWholeTimeline) {
    // In-flash over the whole sequence: at half time the playhead is at an eighth.
    Tween::Sequence().Append(Tween::LocalMoveX(go_, 1, 1.0f).SetEase(Ease::Linear)).SetEase(Ease::InFlash);
    // The sequence's ease bends the playhead and the item's own ease then applies to the result.
    // InFlash gives 0.125 at half time and the move is linear, so x is 0.125 too.
    Seconds(0.5);
    EXPECT_NEAR(tr().localPosition().x, 0.125f, 1e-3f);

    // There and back: the callback at the far end fires once per pass.
    GameObject* g = CreateGameObject("g");
    int calls = 0, done = 0;
    Tween::Sequence()
        .Append(Tween::LocalMoveX(g, 1, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { ++calls; })
        .SetLoops(2, LoopMode::Yoyo)
        .OnComplete([&] { ++done; });
    // The callback sits at 0.5 s, the turning point. The pass outwards ends on it and the pass
    // back begins on it, hence two calls, while x is halfway home.
    Seconds(0.75);
    EXPECT_NEAR(g->transform().localPosition().x, 0.5f, 2e-3f);
    EXPECT_EQ(calls, 2);
    Seconds(0.5);
    EXPECT_EQ(g->transform().localPosition().x, 0.0f);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, ForeverSequenceOfArcsKeepsCycling) {
    // The tutorial hand: four arcs with the flash ease, restarting forever.
    tr().SetLocalPosition({20, -65, 0});
    // Each arc starts where the one before it ended, and the fourth ends at (20, -65, 0), the
    // point the first one left from, so a restart makes no jump. One loop takes 4 * 2.5 = 10 s.
    auto hand = Tween::Sequence();
    hand.Append(Tween::LocalJump(go_, {-230, -65, 0}, -110, 0, 2.5f).SetEase(Ease::Flash))
        .Append(Tween::LocalJump(go_, {20, -65, 0}, 120, 0, 2.5f).SetEase(Ease::Flash))
        .Append(Tween::LocalJump(go_, {265, -60, 0}, -110, 0, 2.5f).SetEase(Ease::Flash))
        .Append(Tween::LocalJump(go_, {20, -65, 0}, 120, 0, 2.5f).SetEase(Ease::Flash))
        .SetLoops(-1);
    Seconds(22.5);  // two loops and the first arc of the third
    ExpectVec(tr().localPosition(), {-230, -65, 0}, 1e-2f);
    // Flash gives 0.5 at half time, so x is midway between -230 and 20, at -105. The jump count of
    // 0 acts as a single hop, so y is at its peak, -65 + 120 = 55.
    Seconds(1.25);  // the middle of the second arc: halfway across, at its peak
    ExpectVec(tr().localPosition(), {-105, 55, 0}, 1e-2f);
    EXPECT_TRUE(hand.IsActive());
}

// ---------------------------------------------------------------------------------------------
// Overlaps and kills

TEST_F(TweenTest, OverlappingTweensLastMadeWinsAndKillStopsBoth) {
    Tween first = Tween::Scale(go_, 2, 1.0f).SetEase(Ease::Linear);
    Tween second = Tween::Scale(go_, 3, 1.0f).SetEase(Ease::Linear);
    Seconds(0.5);
    // The second's curve wins; it read its start after the first had written its first frame.
    const float start = 1.0f + 1.0f / 60.0f;
    // About 2.008. The first tween alone would give 1.5 here, so the check tells which one wrote
    // last. The first is still active: being overwritten doesn't end it.
    EXPECT_NEAR(tr().localScale().x, start * 0.5f + 3 * 0.5f, 1e-3f);
    EXPECT_TRUE(first.IsActive());
    EXPECT_EQ(Tweens::Kill(go_), 2);
    const glm::vec3 frozen = tr().localScale();
    Seconds(1);
    ExpectVec(tr().localScale(), frozen);
    EXPECT_FALSE(first.IsActive() || second.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, KillByTargetMatchesObjectTransformComponentAndId) {
    // Just its address matters: it serves as the key that Kill looks for. Being static, it can be
    // used in the table's lambdas without a capture.
    static const int token = 0;
    struct Case {
        const char* name;
        std::function<int(GameObject*, TweenTinted*)> kill;
        int killed;
    };
    // The numbers follow from the four tweens made in the loop. Object and transform both match
    // the move and the colour tween of a component on that object, so 2; the component matches its
    // colour tween alone; the key finds the one tween that has no target; KillAll takes all 4.
    const std::vector<Case> cases = {
        {"object", [](GameObject* g, TweenTinted*) { return Tweens::Kill(g); }, 2},
        {"transform", [](GameObject* g, TweenTinted*) { return Tweens::Kill(&g->transform()); }, 2},
        {"component", [](GameObject*, TweenTinted* c) { return Tweens::Kill(c); }, 1},
        {"id", [](GameObject*, TweenTinted*) { return Tweens::Kill(&token); }, 1},
        {"all", [](GameObject*, TweenTinted*) { return Tweens::KillAll(); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Get().Reset();
        GameObject* g = CreateGameObject("g");
        auto* tint = g->AddComponent<TweenTinted>();
        GameObject* other = CreateGameObject("other");
        static float value = 0;
        [[maybe_unused]] Tween move = Tween::Move(g, {1, 1, 1}, 1.0f);
        [[maybe_unused]] Tween colour = Tween::ToColor(tint, Color{0, 0, 0, 0}, 1.0f);
        [[maybe_unused]] Tween byId = Tween::ToFloat(
                                          nullptr, [] { return value; }, [](float v) { value = v; }, 1, 1.0f)
                                          .SetKey(&token);
        Tween unrelated = Tween::Move(other, {1, 1, 1}, 1.0f);
        Frame();
        EXPECT_EQ(c.kill(g, tint), c.killed);
        EXPECT_EQ(Tweens::ActiveCount(), 4 - c.killed);
        // The tween on the other object must survive each kill but KillAll.
        EXPECT_EQ(unrelated.IsActive(), c.killed < 4);
    }
}

TEST_F(TweenTest, KillingATweenInsideASequenceOnlyMutesIt) {
    GameObject* other = CreateGameObject("other");
    int done = 0, called = 0;
    Tween::Sequence()
        .Append(Tween::LocalMoveX(go_, 1, 0.5f))
        .Join(Tween::LocalMoveX(other, 1, 0.5f))
        .AppendCallback([&] { ++called; })
        .OnComplete([&] { ++done; });
    Seconds(0.25);
    // Kill reaches into the sequence and counts the one item that moves this object. The sequence
    // keeps its length and its other items, so the joined move, the callback and the completion
    // still come at their times.
    EXPECT_EQ(Tweens::Kill(go_), 1);
    const float frozen = tr().localPosition().x;
    Seconds(0.5);
    EXPECT_EQ(tr().localPosition().x, frozen);
    EXPECT_EQ(other->transform().localPosition().x, 1.0f);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, KillCompletesOnRequestAndStaleHandlesAreInert) {
    int done = 0;
    Tween quiet = Tween::LocalMoveX(go_, 4, 1.0f).OnComplete([&] { ++done; });
    Seconds(0.5);
    // A plain kill leaves the value where it was and doesn't call OnComplete.
    quiet.Kill();
    EXPECT_EQ(done, 0);
    EXPECT_LT(tr().localPosition().x, 4.0f);

    Tween loud = Tween::Scale(go_, 3, 1.0f).SetLoops(-1, LoopMode::Yoyo).OnComplete([&] { ++done; });
    Seconds(1.5);  // on the way back
    // Killing with completion puts the scale on the tween's end value of 3, even though the yoyo
    // was on its way back to 1, and calls OnComplete once. An endless tween gets its completion
    // this way too.
    loud.Kill(true);
    ExpectVec(tr().localScale(), glm::vec3(3));
    EXPECT_EQ(done, 1);

    // The freed slot is reused; the old handles must not reach the new tween.
    Frame();
    Tween fresh = Tween::LocalMoveY(go_, 2, 1.0f);
    quiet.Kill();
    loud.Kill(true);
    // Each call here would leave a trace on the new tween: three loops would keep it from ending
    // and the callback would add 100 to done.
    quiet.SetEase(Ease::Linear).SetLoops(3).OnComplete([&] { done += 100; });
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_FALSE(quiet.IsActive() || loud.IsActive() || Tween().IsActive());
    Seconds(1);
    EXPECT_EQ(tr().localPosition().y, 2.0f);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, DestroyedTargetsStopSilently) {
    int callbacks = 0, sets = 0;
    auto* tint = go_->AddComponent<TweenTinted>();
    GameObject* doomed = CreateGameObject("doomed");
    // Three ways to lose a target: the object itself, a component whose object lives on, and an
    // item inside a sequence. In the last case the whole sequence goes, with its own callback and
    // completion, unlike an item stopped by Kill.
    Tween::LocalMoveX(doomed, 1, 1.0f).OnComplete([&] { ++callbacks; }).OnUpdate([&] { ++sets; });
    Tween::ToFloat(
        tint, [] { return 0.0f; }, [&](float) { ++sets; }, 1, 1.0f)
        .OnComplete([&] { ++callbacks; });
    Tween::Sequence()
        .Append(Tween::Scale(doomed, 2, 0.5f))
        .AppendCallback([&] { ++callbacks; })
        .OnComplete([&] { ++callbacks; });
    Seconds(0.25);
    Destroy(doomed);
    Destroy(tint);
    // Counted after the Destroy calls and before the next frame, so even one late update or setter
    // call would be noticed.
    const int setsBefore = sets;
    Seconds(2);  // the same frame's pass already sees them as destroyed
    EXPECT_EQ(sets, setsBefore);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_TRUE(Log::TakeCaptured().empty());
}

// ---------------------------------------------------------------------------------------------
// Clocks and start values

TEST_F(TweenTest, GameTimeStopsAtTimeScaleZeroRealTimeGoesOn) {
    GameObject* real = CreateGameObject("real");
    GameObject* delayed = CreateGameObject("delayed");
    Tween game = Tween::LocalMoveX(go_, 1, 0.5f);
    Tween onReal = Tween::LocalMoveX(real, 1, 0.5f).SetUpdate(true);
    Tween late = Tween::LocalMoveX(delayed, 1, 0.5f).SetDelay(0.25f);
    // Set before the first frame, so the tweens on game time never advance. The first counts as
    // playing though it stands still at 0; the delayed one is still waiting, so it doesn't.
    Time::SetTimeScale(0);
    Seconds(1);
    EXPECT_EQ(tr().localPosition().x, 0.0f);
    EXPECT_TRUE(game.IsPlaying());
    EXPECT_FALSE(late.IsPlaying());  // its delay is on game time too
    EXPECT_EQ(real->transform().localPosition().x, 1.0f);
    EXPECT_FALSE(onReal.IsActive());
    Time::SetTimeScale(1);
    // Just enough for the delayed tween: 0.25 s of delay and 0.5 s of movement.
    Seconds(0.75);
    EXPECT_EQ(tr().localPosition().x, 1.0f);
    EXPECT_EQ(delayed->transform().localPosition().x, 1.0f);
}

TEST_F(TweenTest, StartValuesAreReadWhenTheDelayEnds) {
    // Set after the tween was made, in the same frame: the tween starts from there.
    Tween::Scale(go_, 2, 1.0f).SetEase(Ease::Linear);
    // Halfway from 0 to 2 is 1.0. Had the start been read when the tween was made, at scale 1, the
    // result would be 1.5.
    tr().SetLocalScale(glm::vec3(0));
    Seconds(0.5);
    EXPECT_NEAR(tr().localScale().x, 1.0f, 2e-3f);

    GameObject* g = CreateGameObject("g");
    Tween::LocalMoveX(g, 10, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
    Seconds(0.25);
    {
        glm::vec3 p = g->transform().localPosition();
        p.x = 5;
        g->transform().SetLocalPosition(p);
    }  // during the delay
    // 0.75 s in total is halfway through the move after its delay, so x is midway between 5 and
    // 10. A start read before the delay would give 5 instead of 7.5.
    Seconds(0.5);
    EXPECT_NEAR(g->transform().localPosition().x, 7.5f, 0.05f);
}

// ---------------------------------------------------------------------------------------------
// Bad input

TEST_F(TweenTest, BadInputIsALogLineAndASafeFallback) {
    // A missing target still returns a handle, an inactive one, so a chain of calls on it needs no
    // check by the caller.
    Tween none = Tween::Scale(static_cast<GameObject*>(nullptr), 2, 1.0f);
    EXPECT_FALSE(none.IsActive());
    none.SetEase(Ease::Linear).OnComplete([] {}).Kill(true);  // inert, no crash

    int done = 0;
    Tween::LocalMoveX(go_, 3, -1.0f).OnComplete([&] { ++done; });  // taken as instant
    // A negative loop count other than -1 is reported and then taken as endless, which the ten
    // seconds at the end of the test confirm.
    Tween forever = Tween::Scale(go_, 2, 1.0f).SetLoops(-7);
    Tween::ShakePosition(parent_, 1.0f, 1, 0, 400);
    auto s = Tween::Sequence().Append(Tween::Scale(go_, 1, 0.5f));
    Frame();
    // The frame before has started the sequence, and its timeline can't be extended after that.
    // Items have to be appended in the same frame the sequence is made.
    s.Append(Tween::Scale(go_, 3, 0.5f));  // too late: it already plays
    s.Append(none);

    auto lines = Log::TakeCaptured();
    EXPECT_TRUE(LogHas(lines, "Tween.Scale: no target object"));
    EXPECT_TRUE(LogHas(lines, "duration must be 0 seconds or more"));
    EXPECT_TRUE(LogHas(lines, "-1 means forever"));
    EXPECT_TRUE(LogHas(lines, "vibrato must be 1 or more"));
    EXPECT_TRUE(LogHas(lines, "randomness must be 0 to 180"));
    EXPECT_TRUE(LogHas(lines, "the sequence already plays"));
    EXPECT_TRUE(LogHas(lines, "the tween is gone or was never made"));
    EXPECT_EQ(tr().localPosition().x, 3.0f);
    EXPECT_EQ(done, 1);
    Seconds(10);
    EXPECT_TRUE(forever.IsActive());
}

// ---------------------------------------------------------------------------------------------
// In a scene

class TweenSceneTest : public TweenTest {
protected:
    void SetUp() override {
        TweenTest::SetUp();
        // Must come before LoadNow, since the dialog starts counting as soon as its scene runs.
        TweenDialog::ticks = TweenDialog::closed = 0;
        WriteScene("Menu", R"({"roots": [{"name": "FrontUI", "children": [
            {"name": "Dialog", "position": [0, -1000, 0], "components": [{"type": "TweenDialog"}]}]}]})");
        WriteScene("Other", R"({"roots": [{"name": "Nothing"}]})");
        LoadNow("Menu");
    }
};

TEST_F(TweenSceneTest, DialogSlidesInAndDestroysItselfWhenClosed) {
    GameObject* dialog = FindByPath("FrontUI/Dialog");
    ASSERT_NE(dialog, nullptr);
    Seconds(1);
    EXPECT_EQ(dialog->transform().localPosition().y, 200.0f);
    // One tick each at 0.5 s and 1.0 s.
    EXPECT_EQ(TweenDialog::ticks, 2);
    dialog->GetComponent<TweenDialog>()->Close();
    Seconds(1.5);
    EXPECT_EQ(TweenDialog::closed, 1);
    EXPECT_EQ(FindByPath("FrontUI/Dialog"), nullptr);
    // Read after the dialog is gone, because the idle sequence also ticked while it slid out.
    const int ticks = TweenDialog::ticks;
    Seconds(2);
    EXPECT_EQ(TweenDialog::ticks, ticks);  // the idle sequence died with its dialog
}

TEST_F(TweenSceneTest, LeavingTheSceneEndsItsTweens) {
    Seconds(0.6);
    EXPECT_EQ(TweenDialog::ticks, 1);
    // At 0.6 s both the slide and the idle sequence are still running, so the change of scene has
    // to end a tween in mid-course as well as an endless one.
    LoadNow("Other");
    Seconds(3);
    EXPECT_EQ(TweenDialog::ticks, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
}  // namespace mower
