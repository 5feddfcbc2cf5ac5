// Ranks: 15 of them (0 to 14), climbed with rank points earned on the results screen. The
// manager keeps the points toward the next rank in "RankScore" (written on every change), turns
// them into rank-ups when a menu scene binds its rank bar, and owns the two tables that give the
// ranks their meaning: `RankTasks` (points needed to leave rank r) and `PlaceCost` (points for
// place p of a match, 0 = first). Both are data of the long-lived object it sits on
// ("MowerArena/Prefabs/DontDestroy"), so the manager the results screen feeds is the one the
// menu reads.
//
// Bad stored values never index past a table: a negative or wrong-typed "RankScore" reads as 0,
// an "activeRank" below 0 or past the top rank is clamped (and stored clamped), each with a log
// line. A table entry below 1 counts as 1. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/gameobject.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace mower {

class RankManager : public Component {
    MOWER_COMPONENT(RankManager, Component)
public:
    static constexpr int kRankCount = 15;
    static constexpr int kTopRank = kRankCount - 1;
    static constexpr const char* kScoreKey = "RankScore";

    static inline Ref<RankManager> Instance;

    std::vector<int> RankTasks;         // data: points needed to leave rank r, one per rank
    std::vector<int> PlaceCost;         // data: rank points for place p, one per results row
    std::vector<std::string> RankImgs;  // data: rank icons (picture names), one per rank
    std::vector<int> TargetRank{0, 5};  // [0] points collected toward the next rank, [1] needed
    Ref<Image> imgRank;                 // the rank bar's icon
    Ref<Text> txtProgressRank;          // "collected / needed"
    Ref<Slider> slProgressBar;          // the bar itself
    Ref<GameObject> goRankBar;

    static void Reflect(TypeBuilder<RankManager>& t);

    // Adds rank points and stores them at once.
    void addToRank(int score);
    // Binds the menu's rank bar (its "icon" image, its "progress/txtCount" label and its own
    // slider) and runs LoadRank.
    void loadRankUI(GameObject* RankBar);
    // Turns collected points into rank-ups (one rank-up dialog for any number of ranks gained)
    // or, with no rank-up, runs the quest check at once; then refreshes the bar.
    void LoadRank();

    // Table reads for other screens, safe for any index: a place past the table gets 0 points
    // and a log line; a rank outside 0..14 shows the nearest rank's icon.
    int PlaceCostAt(int place) const;
    std::string RankImgAt(int rank) const;
    // Points needed to leave `rank` (clamped to the table, at least 1).
    int NeededFor(int rank) const;
    // The profile's activeRank brought into 0..14 (stored, with a log line, when it was not).
    static int CheckedRank();
    // The stored "RankScore": 0 (with a log line) when negative or not an integer.
    static int StoredScore();

    void Awake() override;
};

}  // namespace mower
