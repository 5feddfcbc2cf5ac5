// The autopilot's picture of the grass over a real match: the counts it keeps between reads (only
// changed buckets recounted, the picture redone from the first change on) must give the very
// floats a fresh count of the same regions gives, read for read, while the player and the bots
// cut and a region disappears.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "app/autopilot.h"
#include "app/grass_view.h"
#include "field/RegionGenerator.h"
#include "match/PlayerControl.h"
#include "match/match_fixture.h"

namespace mower::test {
namespace {

class GrassViewTest : public MatchTest {};

// Bit for bit: -0 against 0 or another rounding is a different decision waiting to happen.
bool SamePicture(const GrassView& a, const GrassView& b, std::string& where) {
    if (a.width() != b.width() || a.height() != b.height()) {
        where = "size";
        return false;
    }
    const auto n = static_cast<std::size_t>(a.width() * a.height());
    for (std::size_t i = 0; i < n; ++i) {
        const bool same =
            std::bit_cast<std::uint32_t>(a.tall(i)) == std::bit_cast<std::uint32_t>(b.tall(i)) &&
            std::bit_cast<std::uint64_t>(a.centroid(i)) == std::bit_cast<std::uint64_t>(b.centroid(i)) &&
            std::bit_cast<std::uint32_t>(a.patch(i)) == std::bit_cast<std::uint32_t>(b.patch(i));
        if (!same) {
            where = "bucket " + std::to_string(i);
            return false;
        }
    }
    return true;
}

TEST_F(GrassViewTest, KeptCountsGiveWhatAFreshCountGives) {
    LoadMatch(true);
    Autopilot pilot(11);
    GrassView kept, fresh;
    ASSERT_TRUE(kept.Survey());
    ASSERT_TRUE(fresh.Survey());
    int changes = 0;
    float lastTall = -2.0f;
    bool removed = false;
    for (int frame = 1; frame <= 60 * 70; ++frame) {
        pilot.Step();
        Frame();
        if (frame % Autopilot::kReadFrames != 0) continue;
        PlayerControl* player = PlayerControl::Instance.Get();
        ASSERT_NE(player, nullptr);
        const glm::vec2 me(player->transform().position().x, player->transform().position().z);
        kept.Read(me);
        fresh.Recount();
        fresh.Read(me);
        std::string where;
        ASSERT_TRUE(SamePicture(kept, fresh, where)) << "frame " << frame << ": " << where;
        const float here = kept.TallAt(me);
        if (here != lastTall) ++changes;
        lastTall = here;
        // Halfway, the region under the mower goes: both views must stop counting it alike.
        if (!removed && frame >= 60 * 35 && !player->CutRegion.empty() && player->CutRegion[0]) {
            Destroy(player->CutRegion[0]->gameObject());
            removed = true;
        }
    }
    EXPECT_TRUE(removed);
    EXPECT_GT(changes, 10) << "the mower's own grass should have changed read after read";
}

}  // namespace
}  // namespace mower::test
