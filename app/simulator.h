// `mower --simulate N --seed S [--hard]`: N whole matches of "GameScreen" played headless by the
// autopilot on virtual clocks (60 frames per second of match time), one result line per match
// and a summary:
//   match 1: end=time place=3 score=1840 level=5 kills=2 seconds=150.0
//   summary: matches=1 wins=0 avg_place=3.00 avg_score=1840.0 ... end_time=1 ... end_cap=0
// Each match starts from a fresh profile in memory: the tutorial already dismissed, `counterGame`
// equal to the match's index (so the first line is a player's very first match), the bots'
// difficulty as the menu's switch leaves it (1, or 4 with --hard), and the random service seeded
// from S and the match's index. A match ends when the controller's `gameOverDO` comes back after
// the countdown cleared it; one that has not ended after kCapSeconds is stopped (end=cap).
// With MOWER_SIM_RSS=1 the resident memory after each match goes to standard error; with
// MOWER_SIM_LOG=1 the game's log lines do too.
// Limits: one process runs its matches one after another on the same engine, so a match's line
// depends on the seed, its index and (through the clocks' running values) the matches before it;
// the same command line always prints the same lines. Main thread only.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/options.h"

namespace mower {

struct MatchResult {
    enum class End { Time, Eliminated, AllBots, Cap };
    End end = End::Cap;
    int place = 0;         // 1-based, as the results screen ranks the board; 0 without a board
    int score = 0;         // the player's score
    int level = 0;         // shown level (index + 1)
    int kills = 0;         // bots the player eliminated
    double seconds = 0.0;  // match time from the end of the countdown to the end
    // Not printed: every frame of the scene (loading panel and countdown too), and the bots made.
    double simulatedSeconds = 0.0;
    int bots = 0;
};

// Watches the frames of a match (the benchmark's timers and counters), around each engine frame.
struct FrameProbe {
    virtual ~FrameProbe() = default;
    virtual void BeforeFrame() {}
    // `running`: the frame belonged to the match proper (after the countdown, up to its end).
    // Returning false stops the match there (its result then reads end=cap).
    virtual bool AfterFrame(bool running) {
        (void)running;
        return true;
    }
};

class Simulator {
public:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr double kCapSeconds = 200.0;  // from the scene load, countdown included

    Simulator(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    // Plays `matches` matches, from match index `first` on, and prints their lines; the exit
    // status (0, or 2 when the match scene cannot be loaded). `showRss` prints the resident
    // memory after each match. Runs split by `first` play exactly the matches of one long run.
    int Run(int matches, std::uint64_t seed, bool hard, bool showRss, int first = 0);

    // One match of index `index` (0-based). A `probe` hears about every frame of the scene.
    // `loaded` is false when the scene could not be loaded.
    MatchResult PlayMatch(int index, std::uint64_t seed, bool hard, FrameProbe* probe, bool& loaded);

    static std::string Line(int number, const MatchResult& r);
    static std::string Summary(const std::vector<MatchResult>& results);
    static const char* EndName(MatchResult::End end);
    // The random service's seed of match `index` of a run seeded with `seed`.
    static std::uint64_t MatchSeed(std::uint64_t seed, int index);
    // The player's place by the results screen's rule: highest score first, and among equal
    // scores the mower that joined the board later first. 0 when the player is not on it.
    static int PlaceOf(const std::vector<std::pair<std::string, float>>& board, const std::string& player);

    // Resident memory now and its high-water mark, in kB (from /proc/self/status; 0 if unknown).
    static long RssKb();
    static long PeakRssKb();

private:
    static void FreshProfile(int index, bool hard);
    MatchResult Result(bool capped, double seconds) const;

    std::ostream& out_;
    std::ostream& err_;
};

// The program's --simulate mode: headless services, an in-memory store, then Simulator::Run.
int RunSimulation(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace mower
