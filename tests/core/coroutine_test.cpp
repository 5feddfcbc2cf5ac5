// Routines on each clock, with the time scale at 0, nested routines, stopping, and delayed calls.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/engine_fixture.h"

namespace mower {

// Each routine writes a label and the current frame number at the points it reaches. The tests
// step frames from outside and then compare those records with the frame a wait should have ended
// on.
class Waiter : public Component {
    MOWER_COMPONENT(Waiter, Component)
public:
    std::vector<std::pair<std::string, std::uint64_t>> marks;  // (label, frame)
    bool flag = false;

    void Mark(const std::string& label) { marks.push_back({label, Time::frameCount()}); }
    // Gives the first match, so a label marked twice, such as inner-start in Outer, reports its
    // earlier frame. 0 means the label was never reached, which is how the tests check that
    // something did not happen.
    std::uint64_t FrameOf(const std::string& label) const {
        for (auto& [l, f] : marks)
            if (l == label) return f;
        return 0;
    }

    Coroutine Game(float s) {
        Mark("game-start");
        co_await WaitForSeconds{s};
        Mark("game-end");
    }
    Coroutine Real(float s) {
        Mark("real-start");
        co_await WaitForSecondsRealtime{s};
        Mark("real-end");
    }
    Coroutine Frames() {
        co_await WaitNextFrame{};
        Mark("next");
        co_await WaitForEndOfFrame{};
        Mark("eof");
        // This second wait begins during the end of frame f0 + 1, so it is that of f0 + 2 that
        // resumes it, not the same one again.
        co_await WaitForEndOfFrame{};
        Mark("eof2");
    }
    Coroutine Until() {
        co_await WaitUntil{[this] { return flag; }};
        Mark("until");
    }
    Coroutine Inner() {
        Mark("inner-start");
        co_await WaitForSeconds{0.1f};
        Mark("inner-end");
    }
    Coroutine Outer() {
        co_await Inner();
        Mark("outer-after-inner");
        co_await Inner();
        Mark("outer-end");
    }
    // Each wait counts from the frame that resumed the routine and carries no remainder over. At
    // 60 frames a second 0.025 s rounds up to two frames, so 10 frames give 5 ticks.
    Coroutine Forever() {
        for (;;) {
            co_await WaitForSecondsRealtime{0.025f};
            Mark("tick");
        }
    }
    // A frame with a big local, larger than the pool's biggest class.
    Coroutine Big() {
        char scratch[4096];
        // Written before the wait and read after it, so the array has to live in the coroutine
        // frame and its content has to survive the suspension.
        scratch[0] = 1;
        co_await WaitNextFrame{};
        Mark(scratch[0] == 1 ? "big" : "big-corrupt");
    }
    Coroutine StopsItself() {
        Mark("self-before");
        co_await WaitNextFrame{};
        StopAllCoroutines();
        Mark("self-after-stop");  // runs on: the routine ends at its next wait
        co_await WaitNextFrame{};
        Mark("self-never");
    }
};
MOWER_REGISTER(Waiter)

namespace {

class CoroutineTest : public test::EngineTest {
protected:
    // The component goes with its object, so the pointer must not be used once the object is
    // destroyed and a frame has passed.
    Waiter* MakeWaiter() {
        w_ = CreateGameObject("w")->AddComponent<Waiter>();
        return w_;
    }
    Waiter* w_ = nullptr;
};

struct ClockCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    bool realClock;
    float timeScale;
    float seconds;
    int expectedFrames;  // frames after the start frame until the routine ends; -1 = never (in 600)
};

class ClockTable : public CoroutineTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockTable, EndsOnTheRightFrame) {
    const ClockCase& c = GetParam();
    Waiter* w = MakeWaiter();
    Time::SetTimeScale(c.timeScale);
    Frame();
    w->StartCoroutine(c.realClock ? w->Real(c.seconds) : w->Game(c.seconds));
    // No frame runs between the start and this read, so it is the frame the routine started on. At
    // 60 frames a second, 0.5 s of game time ends 30 frames later, or 15 at time scale 2.
    std::uint64_t start = Time::frameCount();
    Frame(600);
    std::uint64_t end = w->FrameOf(c.realClock ? "real-end" : "game-end");
    if (c.expectedFrames < 0)
        EXPECT_EQ(end, 0u);
    else
        EXPECT_EQ(static_cast<int>(end - start), c.expectedFrames);
}

INSTANTIATE_TEST_SUITE_P(Clocks, ClockTable,
                         ::testing::Values(ClockCase{"game_half_second", false, 1, 0.5f, 30},
                                           ClockCase{"real_half_second", true, 1, 0.5f, 30},
                                           ClockCase{"game_at_double_speed", false, 2, 0.5f, 15},
                                           ClockCase{"game_paused_never_ends", false, 0, 0.5f, -1},
                                           ClockCase{"real_ignores_pause", true, 0, 0.5f, 30},
                                           ClockCase{"real_poll_0025_takes_two_frames", true, 1, 0.025f, 2},
                                           ClockCase{"zero_wait_is_next_frame", false, 1, 0.0f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoroutineTest, FrameWaitsAndConditions) {
    Waiter* w = MakeWaiter();
    Frame();
    std::uint64_t f0 = Time::frameCount();
    w->StartCoroutine(w->Frames());
    w->StartCoroutine(w->Until());
    Frame(3);
    EXPECT_EQ(w->FrameOf("next"), f0 + 1);
    EXPECT_EQ(w->FrameOf("eof"), f0 + 1) << "end of frame comes in the same frame";
    EXPECT_EQ(w->FrameOf("eof2"), f0 + 2);
    EXPECT_EQ(w->FrameOf("until"), 0u);
    // Set between frames, after f0 + 3, so the condition is first seen true in frame f0 + 4.
    w->flag = true;
    Frame();
    EXPECT_EQ(w->FrameOf("until"), f0 + 4);
}

TEST_F(CoroutineTest, NestedRoutinesRunToTheirEnd) {
    Waiter* w = MakeWaiter();
    // Inner runs as part of Outer, so its first mark is already there when StartCoroutine returns.
    // The two waits of 0.1 s take about 12 frames, well within the 30 below.
    w->StartCoroutine(w->Outer());
    EXPECT_EQ(w->marks.size(), 1u) << "runs until its first wait at once";
    Frame(30);
    std::vector<std::string> labels;
    for (auto& m : w->marks) labels.push_back(m.first);
    EXPECT_EQ(labels, (std::vector<std::string>{"inner-start", "inner-end", "outer-after-inner",
                                                "inner-start", "inner-end", "outer-end"}));
}

TEST_F(CoroutineTest, StopDeactivateAndDestroyEndRoutines) {
    Waiter* w = MakeWaiter();
    CoroutineId id = w->StartCoroutine(w->Forever());
    Frame(10);
    std::size_t ticks = w->marks.size();
    EXPECT_EQ(ticks, 5u);
    w->StopCoroutine(id);
    Frame(10);
    EXPECT_EQ(w->marks.size(), ticks);

    w->StartCoroutine(w->Forever());
    w->gameObject()->SetActive(false);
    w->gameObject()->SetActive(true);
    Frame(10);
    // Forever marks only after its first wait, so an unchanged count shows that the new routine
    // never resumed, even though the object is active again.
    EXPECT_EQ(w->marks.size(), ticks) << "deactivating the object stops its routines";

    w->marks.clear();
    w->StartCoroutine(w->StopsItself());
    Frame(3);
    EXPECT_EQ(w->FrameOf("self-never"), 0u);
    EXPECT_NE(w->FrameOf("self-after-stop"), 0u);

    w->StartCoroutine(w->Forever());
    // Exactly one also shows that the routines stopped by id, by deactivation and by themselves
    // have left the world's count.
    EXPECT_EQ(World::Get().RunningCoroutines(), 1u);
    Destroy(w->gameObject());
    Frame();
    EXPECT_EQ(World::Get().RunningCoroutines(), 0u) << "routines die with their component";
}

// Routines started by game events reuse the frames and entries of finished ones: once as many were
// alive at once as ever will be, starting more takes nothing from the heap. Frames too big for the
// pool still work, from the heap.
TEST_F(CoroutineTest, FinishedRoutinesFramesAreReused) {
    Waiter* w = MakeWaiter();
    // Each pass makes four coroutine frames: Outer, its two Inner calls and Game. The 30 frames at
    // the end let the last ones finish, so a round leaves nothing running.
    auto round = [&] {
        for (int i = 0; i < 20; ++i) {
            w->StartCoroutine(w->Outer());  // nested: two frames of different sizes
            w->StartCoroutine(w->Game(0.05f));
            Frame();
        }
        Frame(30);
    };
    // The first round fills the pool up to the peak number alive at once. The second has the same
    // peak, so it must not raise the heap count.
    round();
    const detail::FramePoolStats warm = detail::FramePool();
    // Drops the first round's marks, so the count of outer-end below covers the second round
    // alone.
    w->marks.clear();
    round();
    const detail::FramePoolStats after = detail::FramePool();
    EXPECT_EQ(std::count_if(w->marks.begin(), w->marks.end(), [](auto& m) { return m.first == "outer-end"; }),
              20);
    EXPECT_GE(after.taken - warm.taken, 60u);
    EXPECT_EQ(after.fromHeap, warm.fromHeap);
    EXPECT_EQ(after.pooledBytes, warm.pooledBytes);
    EXPECT_EQ(World::Get().RunningCoroutines(), 0u);

    w->StartCoroutine(w->Big());
    Frame(2);
    EXPECT_NE(w->FrameOf("big"), 0u);
    EXPECT_EQ(w->FrameOf("big-corrupt"), 0u);
    EXPECT_EQ(detail::FramePool().fromHeap, after.fromHeap + 1);
}

TEST_F(CoroutineTest, DelayedCallsOnGameTime) {
    Waiter* w = MakeWaiter();
    int once = 0, repeated = 0, cancelled = 0;
    w->Invoke("once", 0.5f, [&] { ++once; });
    // The first call comes after 0.1 s and the rest every 0.1 s, which makes 10 in the 60 frames,
    // or one second, that follow.
    w->Invoke(
        "rep", 0.1f, [&] { ++repeated; }, 0.1f);
    w->Invoke("gone", 0.2f, [&] { ++cancelled; });
    w->CancelInvoke("gone");
    EXPECT_TRUE(w->IsInvoking("once"));
    Frame(60);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 10);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(w->IsInvoking("once"));
    Time::SetTimeScale(0);
    Frame(60);
    EXPECT_EQ(repeated, 10) << "delayed calls follow game time";
}

}  // namespace
}  // namespace mower
