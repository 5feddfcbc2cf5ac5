// Whole matches played by the autopilot, headless. See app/simulator.h.
#include "app/simulator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "app/autopilot.h"
#include "app/setup.h"
#include "engine/core/world.h"
#include "match/GameMain.h"
#include "match/LeaderBoard.h"
#include "match/PlayerControl.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "progression/Var.h"

namespace mower {

namespace {

// Plays whole matches without a window and reduces each one to a printable result. Run calls
// PlayMatch once per index; that resets the profile, seeds the random service, loads the scene,
// then alternates autopilot steps and engine frames until the match flag falls or a limit stops
// it. Result then reads the outcome from the live game objects, and Line and Summary turn the
// results into text. The profile, random service and world are process-wide, so matches must run
// one after another, and each outcome must be read before the next scene load.
constexpr const char* kMatchScene = "GameScreen";

// Only the exact value "1" switches a flag on; unset, empty or "true" all read as off.
bool EnvFlag(const char* name) {
    const char* v = std::getenv(name);
    return v && std::strcmp(v, "1") == 0;
}

// The SplitMix64 mixing step. Unsigned arithmetic wraps by design, and each stage is reversible,
// so different inputs never give the same output.
std::uint64_t SplitMix(std::uint64_t z) {
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The key carries its colon, so the match is on the whole field name. strtol skips the padding
// after it and stops at the unit; an unreadable file or absent field gives 0.
long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0) return std::strtol(line.c_str() + n, nullptr, 10);
    return 0;
}

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

std::uint64_t Simulator::MatchSeed(std::uint64_t seed, int index) {
    // The seed is mixed before the index is added. With a plain sum, seed 1 index 1 and seed 2
    // index 0 would both mix 3 - 1 = 2 and play the same match.
    return SplitMix(SplitMix(seed) + static_cast<std::uint64_t>(index));
}

long Simulator::RssKb() {
    return StatusKb("VmRSS:");
}
long Simulator::PeakRssKb() {
    return StatusKb("VmHWM:");
}

const char* Simulator::EndName(MatchResult::End end) {
    switch (end) {
        case MatchResult::End::Time:
            return "time";
        case MatchResult::End::Eliminated:
            return "eliminated";
        case MatchResult::End::AllBots:
            return "all-bots";
        case MatchResult::End::Cap:
            return "cap";
    }
    return "cap";
}

std::string Simulator::Line(int number, const MatchResult& r) {
    return "match " + std::to_string(number) + ": end=" + EndName(r.end) +
           " place=" + std::to_string(r.place) + " score=" + std::to_string(r.score) +
           " level=" + std::to_string(r.level) + " kills=" + std::to_string(r.kills) +
           " seconds=" + Fixed(r.seconds, 1);
}

std::string Simulator::Summary(const std::vector<MatchResult>& results) {
    // An empty run divides by 1, so its averages print as zero rather than NaN.
    const double n = results.empty() ? 1.0 : static_cast<double>(results.size());
    int wins = 0;
    int ends[4] = {0, 0, 0, 0};
    double place = 0, score = 0, level = 0, kills = 0, seconds = 0;
    for (const MatchResult& r : results) {
        if (r.place == 1) ++wins;
        // The slot is the enum's numeric value, so the order of MatchResult::End must stay in step
        // with the labels printed from ends[0] to ends[3].
        ++ends[static_cast<int>(r.end)];
        place += r.place;
        score += r.score;
        level += r.level;
        kills += r.kills;
        seconds += r.seconds;
    }
    return "summary: matches=" + std::to_string(results.size()) + " wins=" + std::to_string(wins) +
           " avg_place=" + Fixed(place / n, 2) + " avg_score=" + Fixed(score / n, 1) +
           " avg_level=" + Fixed(level / n, 2) + " avg_kills=" + Fixed(kills / n, 2) +
           " avg_seconds=" + Fixed(seconds / n, 1) + " end_time=" + std::to_string(ends[0]) +
           " end_eliminated=" + std::to_string(ends[1]) + " end_all-bots=" + std::to_string(ends[2]) +
           " end_cap=" + std::to_string(ends[3]);
}

int Simulator::PlaceOf(const std::vector<std::pair<std::string, float>>& board, const std::string& player) {
    // Picks the best remaining entry again and again; `>=` lets a later equal score win.
    std::vector<std::pair<std::string, float>> left = board;
    // Each round removes one entry, so the loop ends even if the player is absent. For A 10, B 20,
    // P 20 the first round moves from A to B to P, which puts P in place 1 and B in place 2.
    for (int place = 1; !left.empty(); ++place) {
        int best = 0;
        std::size_t pick = 0;
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (left[i].second >= static_cast<float>(best)) {
                best = static_cast<int>(left[i].second);
                pick = i;
            }
        }
        if (left[pick].first == player) return place;
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    return 0;
}

// Wipes whichever store is installed, so the caller must have put a disposable one in place. The
// assignments follow Var::Load so that loading cannot overwrite them. KillerName has to be empty
// at the start because Result takes any name in it as an elimination.
void Simulator::FreshProfile(int index, bool hard) {
    Prefs::DeleteAll();
    Var::Load();
    Var::tutorial = 1;  // the first-match hint is dismissed, so the countdown runs by itself
    Var::counterGame = index;
    Var::KillerName.clear();
    Var::PlusLVL = false;
    // As the menu's difficulty switch leaves it right before the match.
    Var::coeffABtest = hard ? 4.0f : 1.0f;
}

// The tests run in order of priority: a stopped match is a cap whatever else happened, a killer's
// name outranks an empty field of bots, and time is what remains. Objects that do not exist leave
// their fields at the defaults.
MatchResult Simulator::Result(bool capped, double seconds) const {
    MatchResult r;
    GameMain* main = GameMain::Instance.Get();
    PlayerControl* player = PlayerControl::Instance.Get();
    if (capped)
        r.end = MatchResult::End::Cap;
    else if (!Var::KillerName.empty())
        r.end = MatchResult::End::Eliminated;
    else if (main && main->CounterEnemy <= 0)
        r.end = MatchResult::End::AllBots;
    else
        r.end = MatchResult::End::Time;
    if (player) {
        r.score = player->_score;
        r.level = player->scoreLevel + 1;
    }
    if (main) {
        r.kills = main->Killed;
        r.bots = static_cast<int>(main->Enemy.size());
    }
    if (LeaderBoard* board = LeaderBoard::Instance.Get())
        r.place = PlaceOf(board->Leaderboard, Var::playerName.get());
    r.seconds = seconds;
    return r;
}

MatchResult Simulator::PlayMatch(int index, std::uint64_t seed, bool hard, FrameProbe* probe, bool& loaded) {
    if (!Application::Booted()) Application::RunBootSteps();
    FreshProfile(index, hard);
    const std::uint64_t matchSeed = MatchSeed(seed, index);
    // Seeding comes before the load so that random draws made while the scene is set up repeat
    // too.
    Random::Seed(matchSeed);
    SceneManager::LoadScene(kMatchScene);
    // Carries out the requested load at once, so the name check below sees its outcome.
    World::Get().ApplyLoadNow();
    loaded = SceneManager::ActiveSceneName() == kMatchScene;
    if (!loaded) return MatchResult{};

    Autopilot pilot(matchSeed);
    // 200 s at 60 frames per second gives 12000 frames, counted from the first frame after the
    // load.
    const long cap = static_cast<long>(kCapSeconds * 60.0);
    // A startFrame of -1 means the countdown has not finished yet; without that state, the idle
    // flag before the match would look like its end.
    long frames = 0, startFrame = -1;
    bool capped = false;
    for (;;) {
        // The pilot acts before the frame so that the frame handles its input.
        pilot.Step();
        if (probe) probe->BeforeFrame();
        World::Get().Frame(kFrame);
        ++frames;
        const bool running = GameMain::MatchRunning();
        // The match's frames are those after the one in which the countdown cleared the flag,
        // up to and with the one that set it again: what `seconds` counts.
        const bool wasRunning = startFrame >= 0;
        // Set after wasRunning is read, so the starting frame itself is not counted. A start at
        // frame 300 and an end at frame 9300 give 9000 frames, or 150.0 seconds.
        if (startFrame < 0 && running) startFrame = frames;
        const bool ended = startFrame >= 0 && !running;
        // The probe is asked before the end test, so it also hears about the final frame; refusing
        // there still marks the match as capped.
        if (probe && !probe->AfterFrame(wasRunning)) {
            capped = true;
            break;
        }
        if (ended) break;
        // Tested after the normal end, so a match that ends in the same frame as a scene change
        // keeps its real result.
        if (SceneManager::ActiveSceneName() != kMatchScene) {
            Log::Error("simulator: the match scene was left before the match ended");
            capped = true;
            break;
        }
        if (frames >= cap) {
            Log::Error("simulator: match " + std::to_string(index + 1) + " had not ended after " +
                       std::to_string(static_cast<int>(kCapSeconds)) + " s; stopped");
            capped = true;
            break;
        }
    }
    const double seconds = startFrame >= 0 ? static_cast<double>(frames - startFrame) / 60.0 : 0.0;
    // Read before the extra frame below, which could still change the scores or objects. That
    // frame is in neither time count.
    MatchResult result = Result(capped, seconds);
    result.simulatedSeconds = static_cast<double>(frames) / 60.0;
    // The finger comes up before the next scene, as a player's would on the results screen.
    pilot.Release();
    World::Get().Frame(kFrame);
    return result;
}

// Printed numbers are the index plus one: first=3 with matches=2 prints matches 4 and 5. A zero or
// negative count plays nothing and prints a summary of zeros. A failed load returns before the
// summary, leaving the lines already printed.
int Simulator::Run(int matches, std::uint64_t seed, bool hard, bool showRss, int first) {
    std::vector<MatchResult> results;
    results.reserve(static_cast<std::size_t>(std::max(matches, 0)));
    for (int i = first; i < first + matches; ++i) {
        bool loaded = false;
        MatchResult r = PlayMatch(i, seed, hard, nullptr, loaded);
        if (!loaded) {
            out_.flush();
            err_ << "mower: the match scene \"" << kMatchScene << "\" did not load\n";
            return 2;
        }
        if (r.end == MatchResult::End::Cap)
            err_ << "match " << i + 1 << ": no end after " << kCapSeconds << " s of match time; stopped\n";
        results.push_back(r);
        out_ << Line(i + 1, r) << "\n";
        // Flushing per match makes finished lines visible during a long run and keeps them if a
        // later match crashes.
        out_.flush();
        if (showRss) err_ << "rss match=" << i + 1 << " kb=" << RssKb() << "\n";
    }
    out_ << Summary(results) << "\n";
    out_.flush();
    return 0;
}

int RunSimulation(const Options& options, std::ostream& out, std::ostream& err) {
    Log::SetEcho(EnvFlag("MOWER_SIM_LOG"));
    // With a data folder given, this installs the store kept there; it must be replaced before the
    // first match, whose profile reset deletes everything in the installed store.
    SetUpHeadless(options);
    // Every match starts from a fresh profile, so never the one in a data folder.
    Prefs::Install(MakeMemoryPrefs());
    Simulator simulator(out, err);
    const int status =
        simulator.Run(options.simulate, options.seed, options.hard, EnvFlag("MOWER_SIM_RSS"), options.first);
    // The last match's objects and routines are freed before the program ends (the leak check
    // of the soak run would report their frames otherwise).
    ShutDownServices();
    return status;
}

}  // namespace mower
