// The visibility pass over a real match: the autopilot plays the match scene (bots, cuts that
// rebuild grass meshes, pickups made and destroyed, the follow camera), and after every pass each
// renderer's state is checked against a recompute from scratch. The pass itself looks only at
// what changed, so it must also look at far fewer renderers than a walk over all of them would.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "app/options.h"
#include "app/setup.h"
#include "app/simulator.h"
#include "engine/core/render/render_world.h"
#include "match/match_fixture.h"

namespace mower::test {
namespace {

// Stops the match after a while of play: long enough for cuts, kills and pickups.
struct StopAfter final : FrameProbe {
    int framesLeft;
    long passes = 0;
    double renderers = 0;
    explicit StopAfter(int frames) : framesLeft(frames) {}
    bool AfterFrame(bool running) override {
        ++passes;
        renderers += double(RenderWorld::Get().renderers().size());
        return !running || --framesLeft > 0;
    }
};

class MatchVisibilityTest : public MatchTest {};

TEST_F(MatchVisibilityTest, TheIncrementalPassAgreesWithAFullRecomputeOverAMatch) {
    SetUpHeadless(Options{});
    Resources::SetRoot(MOWER_SOURCE_DIR "/resources");
    Prefs::Install(MakeMemoryPrefs());
    RenderWorld& rw = RenderWorld::Get();
    rw.SetCheckEveryPass(true);
    std::ostringstream out, err;
    Simulator simulator(out, err);
    StopAfter probe(40 * 60);
    bool loaded = false;
    const std::uint64_t lookedBefore = rw.renderersLookedAt(), fullBefore = rw.fullPasses();
    simulator.PlayMatch(0, 1, false, &probe, loaded);
    rw.SetCheckEveryPass(false);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(rw.checkMismatches(), 0u) << "renderers whose state differs from a full recompute";

    const double looked = double(rw.renderersLookedAt() - lookedBefore);
    ASSERT_GT(probe.renderers, 0.0);
    EXPECT_LT(looked, probe.renderers * 0.3) << "looked at " << looked << " of " << probe.renderers;
    EXPECT_LT(rw.fullPasses() - fullBefore, 5u) << "walks over every renderer";
}

}  // namespace
}  // namespace mower::test
