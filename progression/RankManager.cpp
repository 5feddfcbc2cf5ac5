// Rank points, rank-ups and the menu's rank bar.
#include "progression/RankManager.h"

#include <algorithm>
#include <climits>

#include "frontend/Window.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "progression/QuestManager.h"
#include "progression/StoredRead.h"
#include "progression/Var.h"

namespace mower {

// Turns stored points into ranks and draws the result on the menu's bar. addToRank only adds to
// the stored score; no rank changes until LoadRank runs, directly or through loadRankUI. LoadRank
// starts from the checked stored values, spends points rank by rank, then opens a rank-up dialog
// or runs the quest check. TargetRank is the working copy behind the bar, while the store holds
// the points that count.
MOWER_REGISTER(RankManager)

void RankManager::Reflect(TypeBuilder<RankManager>& t) {
    t.Field("RankTasks", &RankManager::RankTasks)
        .Field("PlaceCost", &RankManager::PlaceCost)
        .Field("RankImgs", &RankManager::RankImgs)
        .Field("TargetRank", &RankManager::TargetRank)
        .Field("imgRank", &RankManager::imgRank)
        .Field("txtProgressRank", &RankManager::txtProgressRank)
        .Field("slProgressBar", &RankManager::slProgressBar)
        .Field("goRankBar", &RankManager::goRankBar)
        .Method("LoadRank", &RankManager::LoadRank);
}

void RankManager::Awake() {
    RegisterInstance(this);
    // A wrong table size is only reported; the game goes on, because the rank lookups below clamp
    // their index to the real size.
    if (static_cast<int>(RankTasks.size()) != kRankCount || static_cast<int>(RankImgs.size()) != kRankCount)
        Log::Error("RankManager: RankTasks has " + std::to_string(RankTasks.size()) +
                   " entries and RankImgs " + std::to_string(RankImgs.size()) + ", " +
                   std::to_string(kRankCount) + " expected");
}

int RankManager::StoredScore() {
    int score = 0;
    switch (ReadStoredInt(kScoreKey, score)) {
        case StoredState::Absent:
            return 0;
        case StoredState::OtherType:
            Log::Error("RankManager: stored RankScore is not a number; read as 0");
            return 0;
        case StoredState::Int:
            break;
    }
    if (score < 0) {
        Log::Error("RankManager: stored RankScore " + std::to_string(score) + " is negative; read as 0");
        return 0;
    }
    return score;
}

int RankManager::CheckedRank() {
    int stored = 0;
    // The raw read exists to detect a value of the wrong type, which is replaced by 0 before the
    // plain read below. Numbers out of range are then clamped and stored: 17 becomes 14, -3
    // becomes 0.
    if (ReadStoredInt(Var::activeRank.key(), stored) == StoredState::OtherType) {
        Log::Error("RankManager: stored activeRank is not a number; rank 0");
        Var::activeRank = 0;
    }
    int rank = Var::activeRank;
    int clamped = std::clamp(rank, 0, kTopRank);
    if (clamped != rank) {
        Log::Error("RankManager: activeRank " + std::to_string(rank) + " is outside 0.." +
                   std::to_string(kTopRank) + "; set to " + std::to_string(clamped));
        Var::activeRank = clamped;
    }
    return clamped;
}

int RankManager::NeededFor(int rank) const {
    if (RankTasks.empty()) {
        Log::Error("RankManager: no RankTasks table; no rank can be reached");
        return INT_MAX;
    }
    // A rank past a short table uses the last entry: with 10 entries, rank 12 needs what rank 9
    // needs.
    int needed = RankTasks[std::clamp(rank, 0, static_cast<int>(RankTasks.size()) - 1)];
    return std::max(needed, 1);  // a need of 0 or less would hand out ranks for nothing
}

// Unlike the rank lookups this does not clamp, since the nearest entry would award points for a
// place the table does not cover.
int RankManager::PlaceCostAt(int place) const {
    if (place < 0 || place >= static_cast<int>(PlaceCost.size())) {
        Log::Error("RankManager: no PlaceCost for place " + std::to_string(place) + "; 0 points");
        return 0;
    }
    return PlaceCost[place];
}

std::string RankManager::RankImgAt(int rank) const {
    if (RankImgs.empty()) return {};
    return RankImgs[std::clamp(rank, 0, static_cast<int>(RankImgs.size()) - 1)];
}

// Spends nothing, even when the sum passes the need: 4 stored points plus 9 are stored as 13, and
// the next LoadRank turns them into ranks.
void RankManager::addToRank(int score) {
    if (score < 0) {
        Log::Error("RankManager.addToRank: negative points " + std::to_string(score) + " ignored");
        return;
    }
    // The base is what is stored, not the bar's copy: before any menu visit that copy is still
    // its start value, and at the top rank it shows the bar full rather than the points.
    int base = StoredScore();
    TargetRank[0] = SaturatingAdd(base, score);  // the stored base may be anything
    Prefs::SetInt(kScoreKey, TargetRank[0]);
}

void RankManager::loadRankUI(GameObject* RankBar) {
    goRankBar = RankBar;
    // Cleared first so that a missing bar or child leaves a null the refresh skips, not a widget
    // of an earlier menu.
    imgRank = nullptr;
    txtProgressRank = nullptr;
    slProgressBar = nullptr;
    if (!RankBar) {
        Log::Error("RankManager.loadRankUI: no rank bar");
    } else {
        GameObject* icon = RankBar->Find("icon");
        GameObject* count = RankBar->Find("progress/txtCount");
        imgRank = icon ? icon->GetComponent<Image>() : nullptr;
        txtProgressRank = count ? count->GetComponent<Text>() : nullptr;
        slProgressBar = RankBar->GetComponent<Slider>();
        if (!imgRank || !txtProgressRank || !slProgressBar)
            Log::Error("RankManager.loadRankUI: " + RankBar->Path() +
                       " lacks its icon image, progress/txtCount label or slider");
    }
    // Runs even without a bar, because rank-ups and the quest check do not depend on the widgets.
    LoadRank();
}

void RankManager::LoadRank() {
    int rank = CheckedRank();
    TargetRank[0] = StoredScore();
    TargetRank[1] = NeededFor(rank);
    // At the top rank points are never spent, however many there are, so this branch also takes a
    // full score there.
    if (TargetRank[0] < TargetRank[1] || rank >= kTopRank) {
        if (QuestManager* quests = QuestManager::Instance.Get()) quests->CheckQuest();
    } else {
        // With needs of 5, 10 and 20 for ranks 0 to 2, 23 points at rank 0 leave 18 at rank 1 and
        // 8 at rank 2, where the loop stops. NeededFor returns at least 1, so each pass uses up
        // points. Rank and remainder are both stored on each pass, so the points spent cannot buy
        // the same rank again.
        while (TargetRank[0] >= TargetRank[1] && rank < kTopRank) {
            ++rank;
            Var::activeRank = rank;
            TargetRank[0] -= TargetRank[1];
            TargetRank[1] = NeededFor(rank);
            Prefs::SetInt(kScoreKey, TargetRank[0]);
        }
        // Opened after the loop, so several ranks gained at once share one dialog. When it opens,
        // the quest check is not run here, which keeps a quest dialog from appearing together with
        // it.
        const TemplateRef* tmpl = Var::MainPrefabs ? &Var::MainPrefabs->RankUp : nullptr;
        GameObject* dialog = tmpl ? Window::Create(*tmpl, "RankManager.LoadRank") : nullptr;
        // Without its dialog nothing would chain the quest check: run it now.
        if (!dialog)
            if (QuestManager* quests = QuestManager::Instance.Get()) quests->CheckQuest();
    }
    // Changes the displayed copy only: 7 stored points with a need of 50 show as "50 / 50".
    // addToRank therefore starts from the store and not from this value.
    if (rank == kTopRank) TargetRank[0] = TargetRank[1];  // shown full; the store keeps the points

    if (Image* icon = imgRank.Get()) icon->sprite = RankImgAt(rank);
    if (Text* label = txtProgressRank.Get())
        label->text = std::to_string(TargetRank[0]) + " / " + std::to_string(TargetRank[1]);
    if (Slider* bar = slProgressBar.Get()) {
        bar->maxValue = static_cast<float>(TargetRank[1]);
        bar->SetValue(static_cast<float>(TargetRank[0]), false);
    }
}

}  // namespace mower
