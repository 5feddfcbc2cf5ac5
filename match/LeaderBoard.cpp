// The in-match ranking: registration, scores, the exchange sort, the three lines and the crown.
#include "match/LeaderBoard.h"

#include <cstdio>

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "match/Crawn.h"
#include "match/Enemy.h"
#include "match/GameMain.h"
#include "match/PlayerControl.h"
#include "match/ReadableColor.h"
#include "platform/gameobject.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "progression/Var.h"

namespace mower {

MOWER_REGISTER(LeaderBoard)

void LeaderBoard::Reflect(TypeBuilder<LeaderBoard>& t) {
    t.Field(MOWER_MEMBER(_Crawn))
        .Field(MOWER_MEMBER(trInfoLine))
        .Field(MOWER_MEMBER(LeaderPlace))
        .Field(MOWER_MEMBER(infoLine))
        .Field(MOWER_MEMBER(posInfoline))
        .Field(MOWER_MEMBER(CheckLeader))
        .Field(MOWER_MEMBER(Leader));
}

namespace {

GameObject* FindDescendant(GameObject* root, const std::string& name) {
    for (GameObject* child : root->children()) {
        if (child->name() == name) return child;
        if (GameObject* found = FindDescendant(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

std::string LeaderBoard::LineText(int place, int score, const std::string& name) {
    std::string text;
    WriteLineText(text, place, score, name);
    return text;
}

void LeaderBoard::WriteLineText(std::string& out, int place, int score, const std::string& name) {
    // Written into the label's own text, so a refresh ten times a second reuses its storage.
    char numbers[48];
    const int n = std::snprintf(numbers, sizeof numbers, "%d   %d    ", place, score);
    out.assign(numbers, n > 0 ? std::size_t(n) : 0);
    out += name;
}

void LeaderBoard::Awake() {
    RegisterInstance(this);
    trInfoLine.assign(3, Ref<RectTransform>());
    infoLine.assign(3, Ref<Text>());
    posInfoline.assign(3, 0.0f);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string name = "line_" + std::to_string(i);
        GameObject* line = FindDescendant(gameObject(), name);
        if (!line) {
            Log::Error("LeaderBoard: no board line " + name);
            continue;
        }
        RectTransform* rect = line->GetComponent<RectTransform>();
        trInfoLine[i] = rect;
        if (rect) rect->anchoredPosition();  // places the line from its layout if it has not been yet
        if (GameObject* text = line->Find("Text")) infoLine[i] = text->GetComponent<Text>();
        if (!infoLine[i]) Log::Error("LeaderBoard: " + name + " has no child Text with a label");
        posInfoline[i] = line->transform().localPosition().y;
    }
    StartCoroutine(RefreshBoard());
}

bool LeaderBoard::HasName(const std::string& name) const {
    return ScoreOf(name) != nullptr;
}

const float* LeaderBoard::ScoreOf(const std::string& name) const {
    for (const auto& entry : Leaderboard)
        if (entry.first == name) return &entry.second;
    return nullptr;
}

void LeaderBoard::addPlayer(const std::string& name, const Color& color) {
    if (HasName(name)) {
        Log::Error("LeaderBoard: " + name + " is already on the board");
        return;
    }
    Leaderboard.emplace_back(name, 0.0f);
    LeadColor.emplace_back(name, color);
    const std::size_t count = Leaderboard.size();
    if (count <= 3) {
        // The first three appear at once, in registration order, before any sort.
        const std::size_t line = count - 1;
        if (Text* label = infoLine[line].Get()) label->text = LineText(LeaderPlace[line], 0, name);
    }
}

void LeaderBoard::addScore(const std::string& name, float score) {
    for (auto& entry : Leaderboard) {
        if (entry.first != name) continue;
        entry.second = std::trunc(score);
        return;
    }
    if (unknownReported_.insert(name).second)
        Log::Error("LeaderBoard: a score for " + name + ", who is not on the board");
}

int LeaderBoard::ScoreLeader() const {
    int best = 0;
    for (const auto& entry : Leaderboard)
        if (static_cast<float>(best) < entry.second) best = static_cast<int>(entry.second);
    return best;
}

std::string LeaderBoard::MakeBoard() {
    const std::size_t n = Leaderboard.size();
    // Sorted as positions into the board (kept lists, no copies of the names).
    std::vector<std::size_t>& order = orderScratch_;
    std::vector<int>& scores = scoreScratch_;
    order.resize(n);
    scores.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        order[i] = i;
        scores[i] = static_cast<int>(Leaderboard[i].second);
    }
    // The exchange sort: ties are never swapped with each other, so their order is what these
    // swaps make of the registration order.
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (scores[i] < scores[j]) {
                std::swap(order[i], order[j]);
                std::swap(scores[i], scores[j]);
            }
    auto nameAt = [&](std::size_t i) -> const std::string& { return Leaderboard[order[i]].first; };
    auto colorAt = [&](std::size_t i) {
        return order[i] < LeadColor.size() ? LeadColor[order[i]].second : Color{};
    };

    // Line 0 is the player's own; lines 1 and 2 are the best two not already shown by line 0.
    const std::string& player = Var::playerName.get();
    int playerIndex = -1;
    for (std::size_t i = 0; i < n; ++i)
        if (nameAt(i) == player) {
            playerIndex = static_cast<int>(i);
            break;
        }
    if (playerIndex >= 0) LeaderPlace[0] = playerIndex;
    LeaderPlace[1] = playerIndex == 0 ? 1 : 0;
    LeaderPlace[2] = playerIndex == 0 || playerIndex == 1 ? 2 : 1;

    for (std::size_t k = 0; k < 3; ++k) {
        const int p = LeaderPlace[k];
        if (p < 0 || p >= static_cast<int>(n)) {
            ShowLine(k, -1, 0, std::string(), Color{});
            continue;
        }
        const auto at = static_cast<std::size_t>(p);
        ShowLine(k, p, scores[at], nameAt(at), colorAt(at));
    }
    return n > 0 ? nameAt(0) : std::string();
}

void LeaderBoard::ShowLine(std::size_t line, int place, int score, const std::string& name,
                           const Color& color) {
    Text* label = infoLine[line].Get();
    if (place < 0) {
        if (label) label->text.clear();
        return;
    }
    if (label) {
        WriteLineText(label->text, place + 1, score, name);
        label->color = LineInk(line, color);
    }
    RectTransform* rect = trInfoLine[line].Get();
    if (!rect) return;
    const float slot = posInfoline[static_cast<std::size_t>(std::min(place, 2))];
    GameObject* go = rect->gameObject();
    if (go->transform().localPosition().y == slot) return;
    // A line already on its way to this slot keeps going, so every slide takes its 2 s.
    if (lineTarget_[line] == slot && lineMove_[line].IsActive()) return;
    Tweens::Kill(go);
    lineMove_[line] = Tween::LocalMoveY(go, slot, 2.0f);
    lineTarget_[line] = slot;
}

Color LeaderBoard::LineInk(std::size_t line, const Color& color) {
    // The line's own panel, seen over the lightest field it may show through (the worst case for
    // light text; a light panel is taken over black, the worst for dark text).
    Color panel{0.0f, 0.0f, 0.0f, 0.0f};
    if (RectTransform* rect = trInfoLine[line].Get())
        if (Image* image = rect->GetComponent<Image>()) panel = image->color;
    Ink& ink = lineInk_[line];
    if (ink.valid && ink.mower == color && ink.panel == panel) return ink.drawn;
    const Color white{1, 1, 1, 1}, black{0, 0, 0, 1};
    const Color behind = Composite(panel, RelativeLuminance(panel) < 0.18f ? white : black);
    ink = {color, panel, ReadableOn(color, behind, kLineContrast), true};
    return ink.drawn;
}

Coroutine LeaderBoard::RefreshBoard() {
    co_await WaitForSecondsRealtime{3.0f};
    for (;;) {
        if (GameMain::MatchRunning()) {
            if (Leaderboard.size() == 1) co_return;  // the player alone: nothing to rank
            Leader = MakeBoard();
            if (Leader != CheckLeader) {
                CrownLeader();
                CheckLeader = Leader;
            }
        }
        co_await WaitForSecondsRealtime{0.1f};
    }
}

void LeaderBoard::CrownLeader() {
    if (!_Crawn)
        if (GameMain* main = GameMain::Instance.Get())
            if (GameObject* crown = main->Crawn.Get()) _Crawn = crown->GetComponent<Crawn>();
    Crawn* crown = _Crawn.Get();
    if (!crown) return;
    if (Leader == Var::playerName.get()) {
        if (PlayerControl* player = PlayerControl::Instance.Get()) crown->GetCrawn(player->gameObject());
        return;
    }
    if (GameMain* main = GameMain::Instance.Get())
        for (const auto& entry : main->Enemy)
            if (Enemy* bot = entry.Get(); bot && bot->enemyName == Leader) crown->GetCrawn(bot->gameObject());
}

}  // namespace mower
