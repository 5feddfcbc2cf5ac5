// The in-match ranking on the HUD. Every mower registers its name and colour and reports its
// score; ten times a second (real time, once the match runs) the table is sorted and three lines
// are drawn: the two best mowers and the player's own line, which slides between the three slots
// as its place changes. The board also decides who wears the crown.
//
// Limits: names are the keys and are never removed, so the table keeps registration order; a
// second registration under a taken name, or a score for an unknown name, is a log line and is
// ignored. Scores are whole numbers below 32768. A line whose place is not on the board (fewer
// than three mowers) is left blank. A line draws in its mower's colour, lightened where that
// colour would not read on the line's panel (the mower keeps its colour elsewhere). Main thread
// only.
#pragma once

#include <array>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/coroutine.h"
#include "platform/reflect.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace mower {

class Crawn;

class LeaderBoard : public Component {
    MOWER_COMPONENT(LeaderBoard, Component)
public:
    static inline Ref<LeaderBoard> Instance;
    // The least contrast of a line's text against its panel: the usual mark for body text, so
    // the darkest rival colours read on the dark board too.
    static constexpr float kLineContrast = 4.5f;

    Ref<Crawn> _Crawn;  // scene data; taken from the match controller's "MapDetails/Crawn" when unset
    std::vector<Ref<RectTransform>> trInfoLine{3};  // the three board lines "line_0".."line_2"
    // Every registered mower's last reported score (a whole number), in registration order.
    std::vector<std::pair<std::string, float>> Leaderboard;
    std::vector<std::pair<std::string, Color>> LeadColor;  // every registered mower's colour
    std::vector<int> LeaderPlace{1, 2, 3};  // which place (0-based after the first sort) each line shows
    std::vector<Ref<Text>> infoLine;        // the text of each line
    std::vector<float> posInfoline;         // each line's local height as laid out: the three slots
    std::string CheckLeader;                // the leader at the last crown decision
    std::string Leader;                     // the leader after the last sort

    static void Reflect(TypeBuilder<LeaderBoard>& t);

    void Awake() override;

    void addPlayer(const std::string& name, const Color& color);
    void addScore(const std::string& name, float score);
    // The highest score on the board, 0 for an empty board.
    int ScoreLeader() const;
    // Sorts the table, redraws the three lines and returns the leader's name ("" when empty).
    std::string MakeBoard();

    bool HasName(const std::string& name) const;
    // The stored score of `name`, or nullptr when it is not on the board.
    const float* ScoreOf(const std::string& name) const;

    // One line's text: place (1-based), three spaces, score, four spaces, name.
    static std::string LineText(int place, int score, const std::string& name);
    // The same line written into `out` (its storage reused).
    static void WriteLineText(std::string& out, int place, int score, const std::string& name);

private:
    std::vector<std::size_t> orderScratch_;  // MakeBoard's sort, kept for its storage
    std::vector<int> scoreScratch_;
    Coroutine RefreshBoard();
    void CrownLeader();
    void ShowLine(std::size_t line, int place, int score, const std::string& name, const Color& color);
    // A mower's colour as its line draws it: its own where it reads on the line's panel, else
    // lightened (darkened on a light panel) just enough to reach kLineContrast.
    Color LineInk(std::size_t line, const Color& color);

    struct Ink {
        Color mower, panel, drawn;
        bool valid = false;
    };
    std::array<Ink, 3> lineInk_{};  // each line's last colour worked out

    std::set<std::string> unknownReported_;  // unknown names already logged once
    std::array<Tween, 3> lineMove_;          // each line's running slide
    std::array<float, 3> lineTarget_{std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::quiet_NaN()};
};

}  // namespace mower
