// The results screen: ranking, place points, quests, analytics, the doubled-points offer.
#include "match/GameOver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "frontend/DontDestroy.h"
#include "localization/Localizator.h"
#include "localization/LocalizeText.h"
#include "match/GameMain.h"
#include "match/LeaderBoard.h"
#include "match/PlayerControl.h"
#include "match/ReadableColor.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/tween.h"
#include "progression/QuestManager.h"
#include "progression/RankManager.h"
#include "progression/Var.h"
#include "services/ADS.h"
#include "services/AnalHelper.h"

namespace mower {

// Turns the finished match into a ranked result, rank points, quest progress and reports. Awake
// picks the winning or losing layout by whether Var::KillerName is empty, finds the texts and
// starts the intro animation; OnEnable then takes over the leaderboard, and FillList places the
// mowers until it meets the player and hands over to RankPlayer. RankPlayer fixes playerPlace and
// credits the place points, which SendAnalytics and the bonus methods rely on, so it has to run
// before them. A rewarded ad or a gift leads to upScore, which credits the extra points and counts
// them up on screen. Places are zero-based inside and shown with one added.
MOWER_REGISTER(GameOver)

namespace {

using Ev = AnalHelper::TypeEvent;

// Empty without a RankManager, so callers test for an empty table before they index it.
std::vector<std::string> RankIcons() {
    return RankManager::Instance ? RankManager::Instance->RankImgs : std::vector<std::string>{};
}
// Without a RankManager the points are dropped and the screen still works; the quest helpers below
// treat a missing QuestManager the same way.
void AddRankPoints(int points) {
    if (RankManager::Instance) RankManager::Instance->addToRank(points);
}
void AddQuest(int quest, int amount) {
    if (QuestManager::Instance) QuestManager::Instance->addToQuest(quest, amount);
}
void ClearQuest(int quest) {
    if (QuestManager::Instance) QuestManager::Instance->clearToQuest(quest);
}

// A null root gives null silently, because the panel itself may be absent; a root without the
// path, or an object there without a Text, is logged. Callers have to test the result either way.
Text* TextAt(GameObject* root, const char* path) {
    GameObject* go = root ? root->Find(path) : nullptr;
    Text* t = go ? go->GetComponent<Text>() : nullptr;
    if (root && !t) Log::Error(std::string("GameOver: no text at ") + root->Path() + "/" + path);
    return t;
}

GameObject* ObjectAt(GameObject* root, const char* path) {
    GameObject* go = root ? root->Find(path) : nullptr;
    if (root && !go) Log::Error(std::string("GameOver: no object at ") + root->Path() + "/" + path);
    return go;
}

// At least three digits, as the analytics dashboards sort them ("007", "-012").
std::string ThreeDigits(double value) {
    // Rounds to the nearest whole number, halves away from zero, so 6.5 gives "007". The sign is
    // printed apart from the digits because a width of 3 would count the minus: -12 would come out
    // as "-12" instead of "-012".
    long v = std::lround(value);
    char buf[32];
    std::snprintf(buf, sizeof buf, v < 0 ? "-%03ld" : "%03ld", v < 0 ? -v : v);
    return buf;
}

// "+N" (and "#N"): built by appending, which also keeps GCC 12's -Wrestrict false alarm away.
std::string Prefixed(const char* prefix, int value) {
    std::string s(prefix);
    s += std::to_string(value);
    return s;
}

// A label the screen fills itself: its scene text would otherwise be localized over ours when
// the screen comes up (children are enabled after the screen).
void SetOwnText(Text* label, const std::string& value) {
    if (!label) return;
    if (LocalizeText* loc = label->GetComponent<LocalizeText>()) loc->SetEnabled(false);
    label->text = value;
}

// Seconds left on the match clock; 0 without a match, which SendAnalytics then reports as 100
// percent elapsed.
double RemainingSeconds() {
    return GameMain::Instance ? GameMain::Instance->textTime : 0.0;
}

}  // namespace

// The strings are the names by which these members are reached from outside the code, so they have
// to stay the same when a member is renamed.
void GameOver::Reflect(TypeBuilder<GameOver>& t) {
    t.Field("Gift", &GameOver::Gift)
        .Field("NationGift", &GameOver::NationGift)
        .Field("goLose", &GameOver::goLose)
        .Field("goBtnX2", &GameOver::goBtnX2)
        .Field("goContinue", &GameOver::goContinue)
        .Field("goNo", &GameOver::goNo)
        .Field("goLeaderBoard", &GameOver::goLeaderBoard)
        .Field("txtLine", &GameOver::txtLine)
        .Field("gift", &GameOver::gift)
        .Field("playerPlace", &GameOver::playerPlace)
        .Field("placeCounter", &GameOver::placeCounter)
        .Field("addToRank", &GameOver::addToRank)
        .Field("txtTitle", &GameOver::txtTitle)
        .Field("txtReason", &GameOver::txtReason)
        .Field("txtScore", &GameOver::txtScore)
        .Field("goX2", &GameOver::goX2)
        .Field("imgRank", &GameOver::imgRank)
        .Field("imgNewSkins", &GameOver::imgNewSkins)
        .Field("txtNumber", &GameOver::txtNumber)
        .Field("txtKillerName", &GameOver::txtKillerName)
        .Method("TakePoints", &GameOver::TakePoints)
        .Method("BonusX2", &GameOver::BonusX2)
        .Method("BonusGift", &GameOver::BonusGift);
}

// Takes the zero-based place, 0 for the winner. Without a RankManager every place is worth 0, so
// labels read "+0" and nothing is credited.
int GameOver::PlacePoints(int place) {
    return RankManager::Instance ? RankManager::Instance->PlaceCostAt(place) : 0;
}

// Has to run before OnEnable's work: RankPlayer writes to the texts and images looked up here, and
// the reports use the game count raised here.
void GameOver::Awake() {
    RegisterInstance(this);
    // Watched to the end: the doubled points; skipped or closed early: the plain points.
    ADS::SetRewardHandler(
        ADS::ModeAds::X2, this, [this] { BonusX2(); }, [this] { TakePoints(); });
    GameObject* self = gameObject();
    txtScore = TextAt(self, "Buttons/txtScore");
    if (GameObject* go = ObjectAt(self, "Buttons/txtScore/imgRank")) imgRank = go->GetComponent<Image>();
    goX2 = ObjectAt(self, "Buttons/btnTakeX2/imgX2");
    goContinue = ObjectAt(self, "Buttons/btnContinue");
    if (GameObject* go = ObjectAt(self, "Buttons/btnSkins/imgNew")) imgNewSkins = go->GetComponent<Image>();
    // An empty killer name means the player survived the match. Later steps test the same string,
    // so it has to keep its value while the screen is up.
    if (Var::KillerName.empty()) {
        txtTitle = TextAt(goLeaderBoard.Get(), "txtTitle");
        txtReason = TextAt(goLeaderBoard.Get(), "txtReason");
        // CounterEnemy at 0 means every bot is out, so the reason text says that instead of what
        // the scene holds.
        if (GameMain::Instance && GameMain::Instance->CounterEnemy == 0 && txtReason)
            SetOwnText(txtReason.Get(), Localizator::GetTextValue("win.allDead"));
    } else {
        if (goLeaderBoard) goLeaderBoard->SetActive(false);
        if (goLose) goLose->SetActive(true);
        txtNumber = TextAt(goLose.Get(), "txtNumber");
        txtKillerName = TextAt(goLose.Get(), "txtKillerName");
    }
    ++Var::counterGame;  // saturates: the stored count may be anything, INT_MAX included
    // Comes after the count because the animation tests it: the third, sixth and ninth games get
    // the doubled-points picture.
    StartAnimation();
}

// Slides the parts in one after another, then decides which offers appear. With all parts present
// a win takes 0.5 + 4 * 1.5 = 6.5 seconds and a loss 0.5 + 1.5 = 2 seconds, as only the button
// group moves there.
void GameOver::StartAnimation() {
    bool x2 = Var::counterGame % 3 == 0;
    if (x2 && goX2) goX2->SetActive(true);
    Sequence s = Tween::Sequence();
    s.SetOwner(this);
    s.AppendInterval(0.5f);
    if (Var::KillerName.empty()) {
        if (txtTitle) s.Append(Tween::LocalMoveX(txtTitle.Get(), 0.0f, 1.5f));
        if (txtReason) s.Append(Tween::LocalMoveX(txtReason.Get(), 0.0f, 1.5f));
        if (GameObject* list = goLeaderBoard ? goLeaderBoard->Find("List") : nullptr)
            s.Append(Tween::LocalMoveX(list, 0.0f, 1.5f));
    }
    if (goBtnX2 && goBtnX2->parent()) s.Append(Tween::LocalMoveX(goBtnX2->parent(), 0.0f, 1.5f));
    s.OnComplete([this] {
        // An opened gift takes the screen for itself: the return skips both the national gift and
        // the delayed refusal button.
        if (GameMain::Instance && GameMain::Instance->GiftOpen && Gift) {
            Gift->SetActive(true);
            return;
        }
        // Offered only after a win, with the national quest still open and its key not yet stored.
        // The count already includes this match, so the first game has 1 and is left out.
        if (Var::KillerName.empty() && !CheckCompleteNationQuest() && Var::counterGame > 1 &&
            !Prefs::HasKey("ShowNationalGift") && NationGift)
            NationGift->SetActive(true);
        if (Var::counterGame % 3 == 0) StartCoroutine(noX2Timer());
    });
}

// Brings up goNo three real seconds after the intro ends, so the offer stands alone first.
Coroutine GameOver::noX2Timer() {
    co_await WaitForSecondsRealtime{3.0f};
    if (goNo) goNo->SetActive(true);
}

// Silences the match and hides its HUD, then ranks, then reports. FillList has to precede
// SendAnalytics, which sends the playerPlace it sets.
void GameOver::OnEnable() {
    GameMain* match = GameMain::Instance.Get();
    if (match && match->GameUI) match->GameUI->SetActive(false);
    if (DontDestroy::Instance && DontDestroy::Instance->_fon) DontDestroy::Instance->_fon->Stop();
    if (PlayerControl* player = PlayerControl::Instance.Get()) {
        if (player->soundPlayer) player->soundPlayer->Stop();
        if (player->namePlayer && player->namePlayer->gameObject()->parent())
            player->namePlayer->gameObject()->parent()->SetActive(false);
    }
    // Refilled before FillList, which erases each mower from this member as it gives it a row.
    if (LeaderBoard::Instance)
        Leaderboard = LeaderBoard::Instance->Leaderboard;
    else
        Log::Error("GameOver: no leaderboard; the player is ranked alone");
    FillList();
    SendAnalytics();
    if (Var::hasNewCar == 1 && imgNewSkins) {
        imgNewSkins->SetEnabled(true);
        imgNewSkins->gameObject()->SetActive(true);
        Tween::LocalRotate(imgNewSkins->gameObject(), glm::vec3(0, 0, 10), 2.0f)
            .SetEase(Ease::Flash)
            .SetLoops(-1, LoopMode::Yoyo);
    }
}

// Picks the best remaining mower for each row and erases it, a selection sort that stops at the
// last row. With placeCounter at 0 and A 30, the player 50, B 50 in that order, B gets row 1 as
// the later equal, the player row 2 with zero-based place 1, and A row 3.
void GameOver::FillList() {
    const std::string& me = Var::playerName.get();
    for (auto& rowRef : txtLine) {
        Text* row = rowRef.Get();
        if (!row) continue;
        if (Leaderboard.empty()) {
            // Fewer mowers than rows: the rest of the list stays empty.
            row->text.clear();
            if (Text* score = TextAt(row->gameObject(), "score")) score->text.clear();
            continue;
        }
        // The highest score; among equals the one added later wins.
        int bestScore = 0;
        // The size stands for "none found". As the best score starts at 0 and the test is >=, a
        // score of 0 still gets a row and a negative one does not.
        std::size_t best = Leaderboard.size();
        for (std::size_t i = 0; i < Leaderboard.size(); ++i)
            if (Leaderboard[i].second >= static_cast<float>(bestScore)) {
                bestScore = static_cast<int>(Leaderboard[i].second);
                best = i;
            }
        if (best == Leaderboard.size()) {
            // Only negative scores remain: nothing the list would show.
            Leaderboard.clear();
            row->text.clear();
            continue;
        }
        std::string name = Leaderboard[best].first;
        if (name == me) {
            // Called before placeCounter moves on, since RankPlayer and CheckQuest read it as the
            // player's own place.
            RankPlayer(row);
            // After a loss the leaderboard panel was hidden by Awake, so the remaining rows need
            // no text.
            if (!Var::KillerName.empty()) return;
        }
        if (Text* score = TextAt(row->gameObject(), "score"))
            score->text = Prefixed("+", PlacePoints(placeCounter));
        if (GameObject* rank = row->gameObject()->Find("score/rank"))
            if (Image* icon = rank->GetComponent<Image>())
                icon->sprite = RandomEnemyRanks(Var::activeRank, name);
        // Raised between the two uses: the points above need the zero-based place, the row text
        // below the number from 1.
        ++placeCounter;
        row->text = std::to_string(placeCounter) + "  " + std::to_string(bestScore) + "   " + name;
        Leaderboard.erase(Leaderboard.begin() + static_cast<std::ptrdiff_t>(best));
    }
    if (!playerRanked_) {
        // The player was not on the list (no leaderboard, or more mowers than rows): placed
        // last, below every listed mower, so the points, the quests and the way out still work
        // without handing out a win nobody saw.
        placeCounter = std::max(placeCounter, static_cast<int>(txtLine.size()) - 1);
        Log::Error("GameOver: the player is not on the results list; placed " +
                   std::to_string(placeCounter + 1));
        RankPlayer(nullptr);
    }
}

// Settles the player's result at the current placeCounter. A null row means the player has no line
// in the list: the win title, the marker and the row's score text are skipped, while points,
// quests and the killer's name are still handled.
void GameOver::RankPlayer(Text* row) {
    playerRanked_ = true;
    // Kept apart because placeCounter goes on rising for the mowers below the player, while the
    // bonus methods and the reports need this place later.
    playerPlace = placeCounter;
    if (placeCounter == 0 && row) SetOwnText(txtTitle.Get(), Localizator::GetTextValue("win"));
    if (row) {
        // Remembered so that upScore can count the bonus up in the player's own row as well.
        addToRank = TextAt(row->gameObject(), "score");
        if (GameObject* parent = row->gameObject()->parent())
            if (GameObject* marker = parent->Find("playerMarker"))
                if (Image* img = marker->GetComponent<Image>()) img->SetEnabled(true);
    }
    int points = PlacePoints(placeCounter);
    // The one place where the plain place points are credited. TakePoints only displays them and
    // upScore adds just the bonus, so crediting them there too would pay twice.
    AddRankPoints(points);
    if (txtScore) txtScore->text = Localizator::GetTextValue("lose.reward") + std::to_string(points);
    std::vector<std::string> icons = RankIcons();
    if (imgRank && !icons.empty()) {
        int rank = Var::activeRank;
        // A rank outside the table is logged and moved to the nearest end: with five icons, -1
        // becomes 0 and 7 becomes 4.
        if (rank < 0 || rank >= static_cast<int>(icons.size())) {
            Log::Error("GameOver: no rank icon " + std::to_string(rank));
            rank = rank < 0 ? 0 : static_cast<int>(icons.size()) - 1;
        }
        imgRank->sprite = icons[rank];
    }
    CheckQuest();
    if (!Var::KillerName.empty()) {
        if (txtNumber) txtNumber->text = Prefixed("#", placeCounter + 1);
        if (txtKillerName) {
            txtKillerName->text = Var::KillerName;
            // The colour is found by name; if several entries share the killer's name, the last
            // one stays.
            if (LeaderBoard::Instance)
                for (auto& [name, colour] : LeaderBoard::Instance->LeadColor)
                    if (name == Var::KillerName) {
                        // The killer's own colour on the grey plate reads poorly for most of the
                        // palette (1.2-1.8 : 1); a rim sets it off the plate, as on its label.
                        txtKillerName->color = colour;
                        txtKillerName->outlineColor = RimFor(colour, kKillerDarkRim, kKillerLightRim);
                        txtKillerName->outlineWidth = kKillerRimWidth;
                    }
        }
    }
}

// Reads placeCounter, so it is valid only while that still holds the player's place, as it does
// when RankPlayer calls it.
void GameOver::CheckQuest() {
    int points = PlacePoints(placeCounter);
    int killed = GameMain::Instance ? GameMain::Instance->Killed : 0;
    AddQuest(1, points);
    AddQuest(2, points);
    AddQuest(3, points);
    if (placeCounter == 0) {
        AddQuest(4, 1);
        AddQuest(5, 1);
        // Among wins, one without kills counts for quest 6 and one with four or more for quest 12;
        // one to three kills count for neither.
        if (killed == 0)
            AddQuest(6, 1);
        else if (killed >= 4)
            AddQuest(12, 1);
    }
    // Independent of the place. Quest 21 needs such matches in a row: kills of 5, 6 and 3 add to
    // it twice and then clear it. Once the key "Quest_21" exists it is no longer cleared.
    if (killed >= 5) {
        AddQuest(13, 1);
        AddQuest(21, 1);
    } else if (!Prefs::HasKey("Quest_21")) {
        ClearQuest(21);
    }
}

// Works without a match or a player, whose numbers are then sent as 0.
void GameOver::SendAnalytics() {
    GameMain* match = GameMain::Instance.Get();
    PlayerControl* player = PlayerControl::Instance.Get();
    int killed = match ? match->Killed : 0;
    int level = player ? player->scoreLevel : 0;
    int score = player ? player->_score : 0;
    double remaining = RemainingSeconds();
    std::string games = std::to_string(Var::counterGame.get());
    if (Var::counterSession == 1) AnalHelper::SendSpecialEvent("PLAYER_KILLS", killed);
    if (Var::newPlayer == 1) {
        AnalHelper::SendReportB("level_finish", "level", Var::counterGame.get());
        AnalHelper::SendReportB("level_finish", "skin_name", Var::actSkin.get());
        // The share of the match that had elapsed, in percent, by this match's own length (the
        // dashboards' formula assumed 120 s and would go negative in a longer match).
        double length = match && match->timeGame > 0 ? match->timeGame : 120.0;
        // With 30 of 150 seconds left: 30 / -150 * 100 + 100 = 80, sent as "080".
        AnalHelper::SendReportB("level_finish", "time", ThreeDigits(remaining / -length * 100.0 + 100.0));
    }
    AnalHelper::SendEvent(Ev::EV_WIN, games);
    AnalHelper::SendEvent(Ev::EV_WIN, games, std::to_string(playerPlace + 1));
    if (Var::KillerName.empty()) {
        if (Var::newPlayer == 1) {
            AnalHelper::SendReportB("level_finish", "result", std::string("win"));
            AnalHelper::SendReportB("level_finish", "time", ThreeDigits(remaining));
            // Flushed last, once the result has joined the other level_finish values; the losing
            // branch keeps the same order.
            AnalHelper::FlushReportsB();
        }
    } else {
        if (Var::newPlayer == 1) {
            AnalHelper::SendReportB("level_finish", "result", std::string("lose"));
            AnalHelper::FlushReportsB();
        }
        AnalHelper::SendEvent(Ev::EV_LOSE, games);
        // scoreLevel counts from 0, so one is added for the reports.
        AnalHelper::SendEvent(Ev::EV_LOSE, games, std::to_string(level + 1));
        AnalHelper::SendEvent(Ev::EV_LOSE, std::to_string(level + 1), "POINT_" + std::to_string(score));
    }
}

// Gives a listed mower a rank icon near the player's, while the player's own name gets the exact
// one. The rank is first clamped into the table, and an empty table gives an empty sprite name.
std::string GameOver::RandomEnemyRanks(int playerRank, const std::string& name) {
    std::vector<std::string> icons = RankIcons();
    int count = static_cast<int>(icons.size());
    if (count == 0) return "";
    if (playerRank < 0 || playerRank >= count) playerRank = playerRank < 0 ? 0 : count - 1;
    if (name == Var::playerName.get()) return icons[playerRank];
    // A step that leaves the table is drawn again: at rank 0 a draw of -1 is refused. The clamped
    // rank itself is valid, so a draw of 0 ends the loop.
    for (;;) {
        int r = playerRank + Random::Range(-1, 1);
        if (r >= 0 && r < count) return icons[r];
    }
}

// The system language selects which quest counts as the national one; every language but Polish
// and Russian shares quest 17.
bool GameOver::CheckCompleteNationQuest() const {
    std::string language = Application::systemLanguage();
    if (language == "Polish") return Prefs::HasKey("Quest_15");
    if (language == "Russian") return Prefs::HasKey("Quest_18");
    return Prefs::HasKey("Quest_17");
}

// Closes the offer and shows the final sum without crediting anything, since RankPlayer has
// already paid the place points. Also run by upScore, so a bonus closes the offer in the same way.
void GameOver::TakePoints() {
    // The offer is closed from here on: a second tap on the take button asks for nothing.
    if (goBtnX2)
        if (Button* b = goBtnX2->GetComponent<Button>()) b->interactable = false;
    if (txtScore)
        txtScore->text =
            Localizator::GetTextValue("lose.reward") + Prefixed("+", PlacePoints(playerPlace) + gift);
    Sequence s = Tween::Sequence();
    s.SetOwner(this);
    s.AppendInterval(0.5f);
    // The two turns run in sequence: the offer button turns edge-on and out of sight, then the
    // continue button turns to face the player. The offer is deactivated only after that, so its
    // turn can be seen.
    if (goBtnX2) s.Append(Tween::LocalRotate(goBtnX2.Get(), glm::vec3(90, 0, 0), 0.25f));
    if (goContinue) s.Append(Tween::LocalRotate(goContinue.Get(), glm::vec3(0, 0, 0), 0.25f));
    s.OnComplete([this] {
        if (txtScore) Tween::Scale(txtScore.Get(), 1.1f, 0.5f).SetLoops(2, LoopMode::Yoyo);
        if (goContinue) Tween::Scale(goContinue.Get(), 1.1f, 0.5f).SetLoops(2, LoopMode::Yoyo);
        if (goBtnX2) goBtnX2->SetActive(false);
        if (goNo) goNo->SetActive(false);
    });
}

// Pays the place points a second time, which together with RankPlayer's payment makes them double.
void GameOver::BonusX2() {
    if (bonusX2Done_) {
        Log::Info("GameOver: the doubled points were already given");
        return;
    }
    // Set before the coroutine starts, so a repeated reward callback finds it set and pays
    // nothing.
    bonusX2Done_ = true;
    StartCoroutine(upScore(PlacePoints(playerPlace)));
}

void GameOver::BonusGift() {
    StartCoroutine(upScore(20));
    AddQuest(16, 1);
}

// Credits the bonus and counts it up on screen. A place worth 30 with no earlier gift and a bonus
// of 20 runs from "+31" to "+50" in 20 steps of 0.05 seconds, about one second.
Coroutine GameOver::upScore(int bonus) {
    TakePoints();
    // Credited in full before the first wait, so leaving the screen during the count loses no
    // points.
    AddRankPoints(bonus);
    int base = PlacePoints(playerPlace) + gift;
    for (int j = 1; j <= bonus; ++j) {
        std::string shown = Prefixed("+", base + j);
        if (addToRank) addToRank->text = shown;
        if (txtScore) txtScore->text = Localizator::GetTextValue("lose.reward") + shown;
        co_await WaitForSecondsRealtime{0.05f};
    }
    // Stored after the count, as base was built from the previous value; from here on the place
    // points plus gift equal the number on the label.
    gift = bonus;
}

// Reports the place points plus the stored gift under the current game number when the screen goes
// away.
void GameOver::OnDisable() {
    AnalHelper::SendEvent(Ev::EV_EAR, std::to_string(Var::counterGame.get()),
                          std::to_string(PlacePoints(playerPlace) + gift));
}

// The reward handlers set in Awake capture this object, so they have to go before it does; a late
// ad callback would otherwise reach a destroyed screen.
void GameOver::OnDestroy() {
    ADS::RemoveRewardHandlers(this);
}

}  // namespace mower
