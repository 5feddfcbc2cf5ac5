// The physics step of a whole real match (the match scene played by the autopilot, as the
// simulator plays it) checked step by step against testing every pair of its shapes with the
// general overlap test: the same pairs, flags and contact answers, so the same events in the
// same order.
#include <gtest/gtest.h>

#include <sstream>

#include "app/simulator.h"
#include "engine/core/physics/physics_world.h"
#include "match/match_fixture.h"
#include "platform/screen.h"

namespace mower::test {
namespace {

using physics::PhysicsWorld;

// Switches the check on once the match scene stands, and counts the steps with contacts.
struct CheckEveryStep final : FrameProbe {
    std::size_t framesWithContacts = 0;
    void BeforeFrame() override { PhysicsWorld::Get().SetCrossCheck(true); }
    bool AfterFrame(bool) override {
        framesWithContacts += !PhysicsWorld::Get().contacts().empty();
        return true;
    }
};

class PhysicsMatchTest : public MatchTest {};

TEST_F(PhysicsMatchTest, AWholeMatchFindsWhatTestingEveryPairFinds) {
    Screen::SetSize(1080, 1920);
    std::ostringstream out, err;
    Simulator simulator(out, err);
    CheckEveryStep probe;
    bool loaded = false;
    const MatchResult result = simulator.PlayMatch(0, 1, false, &probe, loaded);
    ASSERT_TRUE(loaded) << err.str();
    const PhysicsWorld::CrossCheck check = PhysicsWorld::Get().crossCheck();
    PhysicsWorld::Get().SetCrossCheck(false);
    EXPECT_GT(result.seconds, 60.0) << Simulator::Line(1, result);
    // 50 steps a second from the countdown on, with hundreds of pairs in each.
    EXPECT_GT(check.steps, 5000u);
    EXPECT_GT(check.pairs, 200u * check.steps);
    EXPECT_GT(check.answers, 200u * check.steps);
    EXPECT_GT(probe.framesWithContacts, 5000u);
    EXPECT_EQ(check.pairMismatches, 0u) << "steps whose pair list differs from all pairs";
    EXPECT_EQ(check.answerMismatches, 0u) << "contact answers that differ from the general test";
    EXPECT_EQ(check.contactMismatches, 0u) << "quiet steps whose tracker held other contacts";
}

}  // namespace
}  // namespace mower::test
