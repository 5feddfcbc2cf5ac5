// Ranks, quests and their dialogs on the headless engine with the real templates and the real
// long-lived object: a menu-like host scene ("FrontUI" with a rank bar and a quest bar) stands
// where the menu places them, and the managers are the ones the game boots with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine_fixture.h"
#include "core/shipped_resources.h"
#include "engine/core/input/input_feed.h"
#include "frontend/DontDestroy.h"
#include "frontend/Window.h"
#include "localization/Localizator.h"
#include "match/GameMain.h"
#include "match/PlayerControl.h"
#include "platform/audio.h"
#include "platform/json.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "progression/QuestManager.h"
#include "progression/QuestUpDial.h"
#include "progression/RankManager.h"
#include "progression/Var.h"
#include "sdk/EventJournal.h"

namespace mower {
namespace {

// The rank bar and the quest bar as the menu and the shop lay them out.
constexpr const char* kHost = R"({"roots": [
  {"name": "FrontUI", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920]}], "children": [
    {"name": "RankBar", "components": [{"type": "RectTransform", "sizeDelta": [600, 60]}, {"type": "Slider"}],
     "children": [
       {"name": "icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
       {"name": "progress", "components": [{"type": "RectTransform"}], "children": [
         {"name": "txtCount", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]},
    {"name": "Task", "components": [{"type": "RectTransform"}], "children": [
      {"name": "questTask", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
      {"name": "progress", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
      {"name": "Slider", "components": [{"type": "RectTransform"}, {"type": "Slider"}]}]}]},
  {"name": "LoadingUI", "components": [{"type": "Canvas"}]}]})";

// A test stores its values first, then calls Boot, then EnterMenu. Boot creates the managers and
// reads the stored quests. EnterMenu binds the rank bar, and that is when stored points become
// ranks and reached quests get their dialog. Values stored later are missed unless they are loaded
// again.
class Progression : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        namespace fs = std::filesystem;
        Audio::Install(MakeNullAudio());
        Prefs::Install(MakeMemoryPrefs());
        // The shipped resources, with the host scene beside the real ones.
        fs::path copy = dir_ / "res";
        test::LinkShippedResources(copy, [](const std::string&) { return true; });
        // The temporary stream closes the file at the end of this statement, before the scene is
        // loaded.
        std::ofstream(copy / "scenes" / "Host.json") << kHost;
        Resources::SetRoot(copy.string());
        Resources::ClearCache();
        Localizator::InitilizeDictionary();
        // The journal and the killer's name are static and outlive a test, so leftovers of the
        // previous one are dropped here.
        EventJournal::ClearFeed();
        Var::KillerName.clear();
    }
    void TearDown() override {
        // The language is static too, and one test switches it to Arabic.
        Localizator::activeLanguage = "en";
        EngineTest::TearDown();
        Prefs::Install(nullptr);
        Audio::Install(nullptr);
    }

    // The app start after the stored values are in place: the long-lived object (audio, profile,
    // ranks, quests), then the first frame.
    void Boot() {
        // These assertions end only Boot, not the test that called it. The language is set once
        // the object exists, and before its first frame.
        ASSERT_TRUE(Instantiate(Resources::LoadTemplate(DontDestroy::kTemplate)));
        Localizator::activeLanguage = "en";
        Frame();
        ASSERT_TRUE(RankManager::Instance);
        ASSERT_TRUE(QuestManager::Instance);
    }
    // A menu visit: the host scene, and its rank bar bound as the menu does at its first frame.
    void EnterMenu() {
        // The scene has to be loaded first, because the bar is looked up in it. The frame
        // afterwards lets new dialogs start.
        LoadNow("Host");
        RankManager::Instance->loadRankUI(FindByPath("FrontUI/RankBar"));
        Frame();
    }
    // Valid only between Boot and a world reset, since the instance is dereferenced without a
    // check.
    static RankManager& Ranks() { return *RankManager::Instance; }
    static QuestManager& Quests() { return *QuestManager::Instance; }
    // Runs 60 frames for a second, rounded to the nearest: 0.95 gives 57 frames and 1.55 gives 93.
    static void Seconds(float s) { Frame(static_cast<int>(s * 60.0f + 0.5f)); }
    // Counts direct children of FrontUI by name. Dialogs already marked for removal are left out,
    // and a scene without that layer gives 0.
    static int Dialogs(const char* name) {
        GameObject* layer = FindByPath("FrontUI");
        int n = 0;
        if (layer)
            for (GameObject* c : layer->children())
                if (c->name() == name && !c->PendingDestroy()) ++n;
        return n;
    }
    // Takes a path below FrontUI, so "RankUp/panel/rank" reaches into a dialog. Most callers
    // dereference the result at once, so the dialog must be open.
    static GameObject* DialogObject(const char* name) { return FindByPath(std::string("FrontUI/") + name); }
    // Taps the screen point at the object's centre instead of calling its handler, so the input
    // path is covered as well.
    static void Tap(const std::string& path) {
        glm::vec2 at;
        GameObject* go = FindByPath(path);
        ASSERT_NE(go, nullptr) << path;
        ASSERT_TRUE(UI::ScreenCenterOf(go, at)) << path;
        EXPECT_TRUE(UI::Tap(at)) << path << " took no tap";
    }
    // The key is only fed in here; the frame that follows lets the open window handle it.
    static void BackKey() {
        InputFeed::BackKey();
        Frame();
    }
    static std::string BarText() {
        return FindByPath("FrontUI/RankBar/progress/txtCount")->GetComponent<Text>()->text;
    }
    // Analytics-A events since the last call.
    static std::vector<std::string> FeedA() {
        // Taking the feed empties it, so lines of other receivers are dropped too. "A EV_OPN_ID_4"
        // is returned as "EV_OPN_ID_4".
        std::vector<std::string> out;
        for (const std::string& line : EventJournal::TakeFeed())
            if (line.rfind("A ", 0) == 0) out.push_back(line.substr(2));
        return out;
    }
};

// ---------------------------------------------------------------------------------------------
// Ranks

TEST_F(Progression, TheRankBarTurnsCollectedPointsIntoRankUpsAsTheTablesSay) {
    // Holds the stored rank and points before the menu visit, and what must be stored, drawn and
    // opened after it.
    struct Case {
        const char* name;
        int rank, stored;
        int rankAfter, storedAfter;
        const char* bar;
        int dialogs;
    };
    // RankTasks: 50, 60, 80, ... 600 for rank 14.
    for (const Case& c : {
             // 120 points pay 50 for rank 1 and 60 for rank 2. The 10 left are short of the next
             // 80, and both steps share a single dialog.
             Case{"two ranks at once, surplus carried", 0, 120, 2, 10, "10 / 80", 1},
             Case{"exactly the points needed", 0, 50, 1, 0, "0 / 60", 1},
             Case{"short of the next rank", 3, 99, 3, 99, "99 / 100", 0},
             Case{"top rank shows full and keeps the points", 14, 30, 14, 30, "600 / 600", 0},
             Case{"up to the top, the rest is kept", 13, 520, 14, 20, "600 / 600", 1},
         }) {
        SCOPED_TRACE(c.name);
        // The stored values survive the world reset at the end of each pass, so every case starts
        // by clearing them.
        Prefs::DeleteAll();
        Prefs::SetInt("activeRank", c.rank);
        Prefs::SetInt("RankScore", c.stored);
        Boot();
        EnterMenu();
        EXPECT_EQ(Var::activeRank, c.rankAfter);
        EXPECT_EQ(Prefs::GetInt("activeRank"), c.rankAfter);
        EXPECT_EQ(Prefs::GetInt("RankScore"), c.storedAfter);
        EXPECT_EQ(BarText(), c.bar);
        Slider* bar = FindByPath("FrontUI/RankBar")->GetComponent<Slider>();
        EXPECT_EQ(bar->maxValue, static_cast<float>(Ranks().NeededFor(c.rankAfter)));
        EXPECT_EQ(FindByPath("FrontUI/RankBar/icon")->GetComponent<Image>()->sprite,
                  "MowerArena/Icons/rank_" + std::to_string(c.rankAfter));
        EXPECT_EQ(Dialogs("RankUp"), c.dialogs);
        if (c.dialogs) {
            Frame(2);  // the dialog's first frame
            EXPECT_EQ(DialogObject("RankUp/panel/rank")->GetComponent<Image>()->sprite,
                      "MowerArena/Icons/rank_" + std::to_string(c.rankAfter));
        }
        // Removes the managers together with the scene, so that the next Boot reads the newly
        // stored values.
        World::Get().Reset();
    }
}

TEST_F(Progression, StoredGarbageIsClampedWithALogLine) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas capture nothing. Each one plants a
        // single bad value of its own type.
        void (*store)();
        int rankAfter;
        const char* bar;
        const char* logged;
    };
    for (const Case& c : {
             Case{"negative rank", [] { Prefs::SetInt("activeRank", -3); }, 0, "0 / 50", "activeRank -3"},
             Case{"rank past the table", [] { Prefs::SetInt("activeRank", 99); }, 14, "600 / 600",
                  "activeRank 99"},
             Case{"rank of another type", [] { Prefs::SetString("activeRank", "seven"); }, 0, "0 / 50",
                  "activeRank is not a number"},
             Case{"negative points", [] { Prefs::SetInt("RankScore", -40); }, 0, "0 / 50", "RankScore -40"},
             Case{"points of another type", [] { Prefs::SetFloat("RankScore", 75.0f); }, 0, "0 / 50",
                  "RankScore is not a number"},
         }) {
        SCOPED_TRACE(c.name);
        Prefs::DeleteAll();
        c.store();
        Boot();
        // Drops the lines written during Boot. The rank and its points are checked at the menu
        // visit, so the expected line must appear after this.
        Log::TakeCaptured();
        EnterMenu();
        EXPECT_TRUE(LogHas(Log::TakeCaptured(), c.logged));
        EXPECT_EQ(Var::activeRank, c.rankAfter);
        EXPECT_EQ(BarText(), c.bar);
        EXPECT_EQ(Dialogs("RankUp"), 0);
        World::Get().Reset();
    }
}

TEST_F(Progression, PointsAddToWhatIsStoredEvenBeforeAMenuVisitAndAtTheTopRank) {
    Prefs::SetInt("RankScore", 40);
    Boot();
    // The sum reaches the 50 that rank 1 needs, yet it is only stored, because no rank bar is
    // bound yet.
    Ranks().addToRank(10);  // the results screen of a first match, no menu seen yet
    EXPECT_EQ(Prefs::GetInt("RankScore"), 50);

    Prefs::SetInt("activeRank", 14);
    // Boot has already read the rank, so the new stored value has to be loaded again by hand.
    Var::activeRank.Load();
    EnterMenu();
    EXPECT_EQ(BarText(), "600 / 600");
    Ranks().addToRank(30);
    // 50 points were in the store before the visit and 30 were added. Counting from the bar's 600
    // would have given 630.
    EXPECT_EQ(Prefs::GetInt("RankScore"), 80) << "the full bar is not counted as points";
    Log::TakeCaptured();
    // A negative amount is logged and refused before anything is written.
    Ranks().addToRank(-5);
    EXPECT_TRUE(LogHas(Log::TakeCaptured(), "negative points"));
    EXPECT_EQ(Prefs::GetInt("RankScore"), 80);
    EXPECT_EQ(Ranks().PlaceCostAt(0), 30);
    EXPECT_EQ(Ranks().PlaceCostAt(10), 0) << "past the table";
    EXPECT_EQ(Ranks().PlaceCostAt(-1), 0);
}

// After a rank-up the quest check waits for the rank dialog to go; closing it (its own closing
// animation, then the slide) brings the waiting quest dialog.
TEST_F(Progression, TheQuestDialogFollowsTheRankUpDialog) {
    // 55 points pay for the first rank, and quest 4 needs a single win, so both dialogs are due at
    // the same menu visit.
    Prefs::SetInt("RankScore", 55);
    Prefs::SetInt("Progress_4", 1);
    Boot();
    EnterMenu();
    EXPECT_EQ(Dialogs("RankUp"), 1);
    EXPECT_EQ(Dialogs("QuestUp"), 0);
    // Completion is stored when the quest's dialog is shown, not when its target is reached, so a
    // waiting quest has no key yet.
    EXPECT_FALSE(Prefs::HasKey("Quest_4"));
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(DialogObject("RankUp/panel")->transform().localPosition().y, Window::kOpenHeight);

    Tap("FrontUI/RankUp/panel/accept");
    EXPECT_EQ(DontDestroy::Instance->_click->clip, "sounds/effect_1.ogg");
    Seconds(0.95f);  // the shrinking: 0.9 s under one in-flash curve
    EXPECT_FLOAT_EQ(DialogObject("RankUp/panel/accept")->transform().localScale().x, 0.0f) << "shrunk away";
    // Together with the wait above this makes 2.5 seconds, enough for the shrinking, the slide out
    // and the check that opens the next dialog.
    Seconds(1.55f);
    EXPECT_EQ(Dialogs("RankUp"), 0);
    EXPECT_EQ(Dialogs("QuestUp"), 1);
    EXPECT_EQ(Prefs::GetInt("Quest_4"), 1);
}

// ---------------------------------------------------------------------------------------------
// Quests

TEST_F(Progression, AFreshProfileHasSlotZeroOpenAndNothingToShow) {
    Boot();
    // Slot 0 counts as complete with nothing stored, which is why the loop starts at 1. No key is
    // written for it either, as checked below.
    EXPECT_TRUE(Quests().IsComplete(0));
    for (int n = 1; n < QuestManager::kQuestCount; ++n) {
        EXPECT_FALSE(Quests().IsComplete(n)) << n;
        EXPECT_EQ(Quests().Progress(n), 0) << n;
    }
    EnterMenu();
    EXPECT_EQ(Dialogs("QuestUp"), 0);
    EXPECT_FALSE(Prefs::HasKey("Quest_0"));
    EXPECT_EQ(Quests().GetQuestTarget(10), 6);
    EXPECT_EQ(Quests().GetQuestTarget(3), 300);
    EXPECT_EQ(Quests().GetQuestTarget(21), 2);
}

TEST_F(Progression, ProgressStopsAtTheFirstStepThatReachesTheTarget) {
    // Quest 1 asks for 100. A step of 30 from 90 is stored in full as 120, not cut to the target,
    // and the next step is ignored.
    Prefs::SetInt("Progress_1", 90);
    Prefs::SetInt("Quest_7", 1);
    Prefs::SetInt("Progress_21", 1);
    Boot();
    Quests().addToQuest(1, 30);
    EXPECT_EQ(Prefs::GetInt("Progress_1"), 120);
    EXPECT_EQ(Var::hasNewCar, 1) << "a quest reached outside the shop marks the skins button";
    Quests().addToQuest(1, 30);
    EXPECT_EQ(Prefs::GetInt("Progress_1"), 120) << "reached: no more progress";

    Quests().addToQuest(7, 1);
    EXPECT_FALSE(Prefs::HasKey("Progress_7")) << "complete quests take nothing";
    Quests().clearToQuest(7);
    EXPECT_FALSE(Prefs::HasKey("Progress_7"));
    Quests().clearToQuest(21);
    // The default of -1 tells a stored 0 from a missing key: an open quest is written back to
    // zero, while complete quest 7 above got no key at all.
    EXPECT_EQ(Prefs::GetInt("Progress_21", -1), 0);

    Log::TakeCaptured();
    // One number past the table, one below it, and a negative amount for a valid quest. Each is
    // logged, and the last leaves no progress key behind.
    Quests().addToQuest(24, 1);
    Quests().addToQuest(-1, 1);
    Quests().addToQuest(2, -5);
    auto lines = Log::TakeCaptured();
    EXPECT_TRUE(LogHas(lines, "no quest 24"));
    EXPECT_TRUE(LogHas(lines, "no quest -1"));
    EXPECT_TRUE(LogHas(lines, "negative amount"));
    EXPECT_FALSE(Prefs::HasKey("Progress_2"));
}

TEST_F(Progression, StoredQuestGarbageReadsAsZeroOrOneCompletion) {
    Prefs::SetInt("Progress_5", -7);
    Prefs::SetString("Progress_6", "lots");
    Prefs::SetInt("Quest_3", 0);
    Prefs::SetString("Quest_8", "yes");
    Prefs::SetInt("Progress_9", 20);
    Boot();
    // Unlike the rank, the quests are checked during Boot, so their log lines are already here
    // without a menu visit.
    auto lines = Log::TakeCaptured();
    EXPECT_TRUE(LogHas(lines, "Progress_5 -7 is negative"));
    EXPECT_TRUE(LogHas(lines, "Progress_6 is not a number"));
    EXPECT_TRUE(LogHas(lines, "Quest_3 holds no completion count"));
    EXPECT_EQ(Quests().Progress(5), 0);
    EXPECT_EQ(Quests().Progress(6), 0);
    // A sound value next to the bad ones is read unchanged.
    EXPECT_EQ(Quests().Progress(9), 20);
    EXPECT_TRUE(Quests().IsComplete(3)) << "the key's presence is what other screens read";
    EXPECT_TRUE(Quests().IsComplete(8));
    // Text under a completion key counts as one completion and is replaced by the number 1.
    EXPECT_EQ(Prefs::GetInt("Quest_8"), 1);
}

// Two quests reached in one match: the lower one first; its accept reports the opening and the
// next check brings the other; the back key closes that one plainly, with no reports.
TEST_F(Progression, ReachedQuestsAreShownOneAtATimeLowestFirst) {
    // The higher quest is stored first, so the order of the dialogs can only come from the quest
    // numbers.
    Prefs::SetInt("Progress_12", 1);
    Prefs::SetInt("Progress_4", 1);
    // This number ends the second event below, as SES_3.
    Prefs::SetInt("counterSession", 3);
    Boot();
    EnterMenu();
    ASSERT_EQ(Dialogs("QuestUp"), 1);
    EXPECT_EQ(Quests().OpenMover, 4);
    EXPECT_EQ(Prefs::GetInt("Quest_4"), 1);
    EXPECT_FALSE(Prefs::HasKey("Quest_12"));
    EXPECT_FALSE(Quests().CheckQuest()) << "one dialog at a time";
    Frame();
    EXPECT_EQ(DialogObject("QuestUp/panel/txtComplete")->GetComponent<Text>()->text, "Win 1 match");
    EXPECT_EQ(DialogObject("QuestUp/panel/rank")->GetComponent<Image>()->sprite, "MowerArena/Icons/car_0_4");
    EXPECT_EQ(DontDestroy::Instance->_click->clip, "sounds/effect_2.ogg");
    Seconds(1.0f);

    // Throws away what was reported so far, so that the next call returns only the events of the
    // tap.
    FeedA();
    Tap("FrontUI/QuestUp/panel/accept");
    EXPECT_EQ(FeedA(), (std::vector<std::string>{"EV_OPN_ID_4", "EV_OPN_ID_4_SES_3"}));
    // Covers the closing of the first dialog and the check that opens the second.
    Seconds(2.5f);
    ASSERT_EQ(Dialogs("QuestUp"), 1);
    EXPECT_EQ(Quests().OpenMover, 12);
    EXPECT_EQ(Prefs::GetInt("Quest_12"), 1);
    EXPECT_EQ(DialogObject("QuestUp")->GetComponent<QuestUpDial>()->shownQuest, 12);

    // Lets the second dialog finish sliding in before the back key is pressed.
    Seconds(1.0f);
    FeedA();
    BackKey();
    Seconds(1.6f);
    EXPECT_EQ(Dialogs("QuestUp"), 0);
    EXPECT_TRUE(FeedA().empty()) << "the back key skips the accept step";
    EXPECT_TRUE(Quests().IsComplete(4));
    EXPECT_TRUE(Quests().IsComplete(12));

    // The next start reads both as complete from the store: nothing is shown again.
    World::Get().Reset();
    // The reset removed the managers but not the stored values, so this Boot acts as a restart of
    // the app.
    Boot();
    EnterMenu();
    EXPECT_EQ(Dialogs("QuestUp"), 0);
    EXPECT_TRUE(Quests().IsComplete(12));
    EXPECT_EQ(Quests().Progress(12), 1);
}

TEST_F(Progression, TheQuestBarShowsAQuestThatIsNotComplete) {
    Prefs::SetInt("Progress_11", 7);
    Prefs::SetInt("Quest_5", 1);
    Boot();
    LoadNow("Host");
    Quests().loadQuestUI(FindByPath("FrontUI/Task"));
    // True means the quest is already complete. For an open quest the call returns false, and the
    // bar then shows that quest.
    EXPECT_TRUE(Quests().LoadTask(5));
    EXPECT_FALSE(Quests().LoadTask(11));
    EXPECT_EQ(FindByPath("FrontUI/Task/questTask")->GetComponent<Text>()->text, "Flatten 50 cars or houses");
    EXPECT_EQ(FindByPath("FrontUI/Task/progress")->GetComponent<Text>()->text, "7 / 50");
    Slider* s = FindByPath("FrontUI/Task/Slider")->GetComponent<Slider>();
    EXPECT_EQ(s->maxValue, 50.0f);
    EXPECT_EQ(s->value, 7.0f);
}

// The dictionary hands right-to-left texts out reversed, "{0}" as "}0{"; the target goes in
// reversed too, so the text read back the right way holds the number the right way.
TEST_F(Progression, ArabicTaskTextsCarryTheirNumberTheRightWayRound) {
    Boot();
    JsonValue doc = Resources::LoadJson("locales");
    // For each quest the forward source text gets its number first, and the shown text is reversed
    // before the two are compared.
    for (int quest : {1, 3, 10, 21}) {
        std::string source = doc["ar"]["quest.task_" + std::to_string(quest)].AsString();
        std::string target = std::to_string(QuestManager::kTargets[quest]);
        // The replacement works on the local copy. It throws if a text has lost its "{0}", so a
        // broken translation fails the test here.
        std::string expected = source.replace(source.find("{0}"), 3, target);
        // Switched only around the call under test, since the checks after the loop expect
        // English.
        Localizator::activeLanguage = "ar";
        std::string shown = QuestManager::TaskText(quest);
        EXPECT_EQ(Localizator::Reverse(shown), expected) << quest;
        EXPECT_EQ(shown.find("}0{"), std::string::npos);
        Localizator::activeLanguage = "en";
    }
    EXPECT_EQ(QuestManager::TaskText(1), "Earn 100 rank points");
    // Read backwards, "003 :x" is "x: 300". The digits are reversed along with the text, so they
    // come out right when the whole is turned round.
    EXPECT_EQ(QuestManager::FillPlaceholder("}0{ :x", "300", true), "003 :x");
    EXPECT_EQ(QuestManager::FillPlaceholder("no number", "300", false), "no number");
}

TEST_F(Progression, TheNewbieDialogShowsQuestTenAndClosesWithItsOwnAnimation) {
    Prefs::SetInt("Progress_10", 2);
    Boot();
    // The scene is loaded without binding the rank bar, so the menu's own rank and quest checks
    // open no other dialog.
    LoadNow("Host");
    ASSERT_TRUE(Window::Create(Var::MainPrefabs->NewbieQuest, "test"));
    Frame();
    EXPECT_EQ(DialogObject("NewbieQuest/panel/txtTask")->GetComponent<Text>()->text, "Play 6 matches");
    EXPECT_EQ(DialogObject("NewbieQuest/panel/txtProgress")->GetComponent<Text>()->text, "2/6");
    // Waits for the slide to end, so that the button is at rest when it is tapped.
    Seconds(2.0f);
    Tap("FrontUI/NewbieQuest/panel/accept");
    EXPECT_EQ(DontDestroy::Instance->_click->clip, "sounds/effect_0.ogg");
    Seconds(2.5f);
    EXPECT_EQ(Dialogs("NewbieQuest"), 0);
}

// Every dialog slides in, and the back key slides it away and removes it; the ones with their
// own close run it (the accept button shrinks to nothing first).
TEST_F(Progression, TheBackKeyClosesEveryDialog) {
    struct Case {
        const char* name;
        // A pointer to the member of PrefabManager that holds the template. It is applied to
        // Var::MainPrefabs once Boot has filled it in.
        TemplateRef PrefabManager::*tmpl;
        const char* shrinks;  // a child that its own close shrinks, or nullptr
    };
    Boot();
    for (const Case& c :
         {Case{"QuestUp", &PrefabManager::QuestUp, nullptr}, Case{"RankUp", &PrefabManager::RankUp, "accept"},
          Case{"NewbieQuest", &PrefabManager::NewbieQuest, "accept"},
          Case{"Rate", &PrefabManager::Rate, nullptr}}) {
        SCOPED_TRACE(c.name);
        // A fresh host scene for each dialog, so nothing of the previous one is left in the layer.
        LoadNow("Host");
        ASSERT_TRUE(Window::Create((*Var::MainPrefabs).*c.tmpl, "test"));
        GameObject* panel = DialogObject((std::string(c.name) + "/panel").c_str());
        ASSERT_NE(panel, nullptr);
        // No frame has run since the dialog was made, so the panel must already stand at its
        // closed height; otherwise it would flash in the open place.
        EXPECT_FLOAT_EQ(panel->transform().localPosition().y, Window::kClosedHeight);
        Seconds(2.0f);
        EXPECT_FLOAT_EQ(panel->transform().localPosition().y, Window::kOpenHeight);
        BackKey();
        BackKey();  // a second press while closing changes nothing
        Seconds(0.95f);
        // The child is looked up below the panel that was found earlier, which must still exist at
        // this point because the slide out has yet to end.
        if (c.shrinks) EXPECT_FLOAT_EQ(panel->Find(c.shrinks)->transform().localScale().x, 0.0f);
        Seconds(1.55f);
        EXPECT_EQ(Dialogs(c.name), 0);
    }
}

TEST_F(Progression, AMissingTemplateOrLayerIsALogLineAndTheQuestWaits) {
    Prefs::SetInt("Progress_4", 1);
    Boot();
    LoadNow("GameScreen");  // no front UI layer in the match
    Log::TakeCaptured();
    EXPECT_FALSE(Quests().CheckQuest());
    EXPECT_TRUE(LogHas(Log::TakeCaptured(), "no front UI layer"));
    EXPECT_FALSE(Prefs::HasKey("Quest_4")) << "not shown, so not complete";
    // A template that cannot be found yields a null window and a log line that names the path.
    EXPECT_FALSE(Window::Create(TemplateRef{"MowerArena/Prefabs/Dialogs/Nothing", nullptr}, "test"));
    EXPECT_TRUE(LogHas(Log::TakeCaptured(), "template not found: MowerArena/Prefabs/Dialogs/Nothing"));
}

// ---------------------------------------------------------------------------------------------
// The match feeds quests 7 to 10 (kills, the minute tick)

TEST_F(Progression, TheMatchFeedsTheKillQuestsAndTheMinuteTickOnce) {
    Prefs::SetInt("tutorial", 1);
    // Quest 7 needs 10 kills. The first of the two below reaches it and the second is ignored,
    // while quests 8 and 9 count both.
    Prefs::SetInt("Progress_7", 9);
    Boot();
    LoadNow("GameScreen");
    Frame(2);
    for (GameObject* bot : FindGameObjectsWithTag("enemy")) bot->SetActive(false);  // the player lives
    GameMain& main = *GameMain::Instance;
    main.AddKill();
    main.AddKill();
    EXPECT_EQ(Prefs::GetInt("Progress_7"), 10) << "stops at its target";
    EXPECT_EQ(Prefs::GetInt("Progress_8"), 2);
    EXPECT_EQ(Prefs::GetInt("Progress_9"), 2);

    // The match clock from its start: the tick comes at the first whole minute left.
    for (int frames = 0; (main.gameOverDO || main.textTime == 0 || main.textTime > 121.2) && frames < 60 * 60;
         ++frames)
        Frame();
    // The loop above also ends after 3600 frames. This makes sure that it stopped because the
    // clock had come down to 121.2.
    ASSERT_FALSE(main.gameOverDO);
    EXPECT_FALSE(Prefs::HasKey("Progress_10"));
    // Takes the clock from about 121.2 to 119.7, past the two-minute mark where the tick is due.
    Seconds(1.5f);
    EXPECT_EQ(Prefs::GetInt("Progress_10"), 1);
    // The clock passes the one-minute mark as well, and the count has to stay at 1.
    Seconds(61.0f);
    EXPECT_LT(main.textTime, 60.0);
    EXPECT_EQ(Prefs::GetInt("Progress_10"), 1) << "once per match";
}

TEST_F(Progression, FlattenedHousesAndCarsFeedQuestEleven) {
    Prefs::SetInt("tutorial", 1);
    Boot();
    LoadNow("GameScreen");
    Frame(2);
    // Only what the test puts down can react: the bots and the village out of play.
    for (GameObject* bot : FindGameObjectsWithTag("enemy")) bot->SetActive(false);
    FindByPath("Map_0/Objects")->SetActive(false);
    // Marks the match as running at once, without playing through its start.
    GameMain::Instance->gameOverDO = false;
    PlayerControl* player = PlayerControl::Instance.Get();
    ASSERT_NE(player, nullptr);
    // Sets the player's level by hand, so that both the car and the house can be flattened without
    // collecting anything first.
    player->scoreLevel = 9;
    int flattened = 0;
    for (const char* name : {"Car_0", "House_0"}) {
        const glm::vec3 spot{20.0f, 0.0f, 20.0f};
        // The player is parked 20 units away before each object appears, so contact begins only
        // with the move below.
        player->transform().SetPosition(spot + glm::vec3(0, 0, -20));
        Frame(3);
        GameObject* thing =
            Instantiate(Resources::LoadTemplate(std::string("MowerArena/Prefabs/Objects/") + name), spot,
                        glm::quat(1, 0, 0, 0));
        Frame(2);
        player->transform().SetPosition(spot + glm::vec3(0, 0, -2.3f));
        Frame(10);
        // Losing the "obj" tag is the sign that the object was flattened.
        EXPECT_FALSE(thing->CompareTag("obj")) << name << " was flattened";
        // Expects 1 after the car and 2 after the house, so both kinds feed the same quest, once
        // each.
        EXPECT_EQ(Prefs::GetInt("Progress_11"), ++flattened) << name;
        // Clears the spot, because the next object is placed at the same position.
        Destroy(thing);
    }
}

}  // namespace
}  // namespace mower
