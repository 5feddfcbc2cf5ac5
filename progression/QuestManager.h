// Quests: the game's 24 unlocks. Quest n counts progress toward a fixed target and unlocks skin
// slot n; quest 0 (the default slot) is complete from the start. Gameplay, the results screen,
// gifts, the seasonal check and videos feed progress with addToQuest. A quest that reached its
// target becomes complete only when its quest-completed dialog opens in a menu scene (CheckQuest:
// one dialog at a time, lowest quest number first; each closed dialog runs the next check).
//
// Persistence: "Progress_<n>" on every change, "Quest_<n>" (the completion count, 1) when the
// completed dialog opens; the key's presence is what other screens test. The manager sits on
// the long-lived object ("MowerArena/Prefabs/DontDestroy"), so the match and the menus share
// one table; it loads at its first frame, or at the first call before that.
//
// Bad input: a quest number outside 0..23 is a log line and nothing happens; a stored progress
// that is negative or not an integer reads as 0, a "Quest_<n>" that exists but holds no count of
// at least 1 counts (and is stored) as 1, each with a log line. Main thread only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/gameobject.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace mower {

class QuestManager : public Component {
    MOWER_COMPONENT(QuestManager, Component)
public:
    static constexpr int kQuestCount = 24;
    static constexpr int kNewbieQuest = 10;
    // The target of each quest; quest 0 is complete from the start.
    static constexpr std::array<int, kQuestCount> kTargets{0, 100, 150, 300, 1, 5, 1, 10, 30, 50, 6, 50,
                                                           1, 1,   1,   1,   1, 1, 1, 1,  1,  2,  1, 1};

    static inline Ref<QuestManager> Instance;

    int OpenMover = 0;           // the quest whose completed dialog opened last
    Ref<Text> txtProgressQuest;  // progress line of the current quest bar
    Ref<Text> txtQuest;          // task line of the current quest bar
    Ref<Slider> slProgressBar;   // the current quest bar's slider
    Ref<GameObject> goQuestBar;  // the current quest bar (the skin shop's)
    // Per quest: [0] progress, [1] target.
    std::array<std::array<int, 2>, kQuestCount> allTargetQuest{};
    // Per quest: 0 while not complete, else how often its completed dialog opened (1).
    std::vector<int> CheckQuestComplete = std::vector<int>(kQuestCount, 0);

    static void Reflect(TypeBuilder<QuestManager>& t);

    // Adds progress; the only way progress grows (see the .cpp for the rules).
    void addToQuest(int QuestNumber, int add);
    // Sets a quest that is not complete back to 0 progress.
    void clearToQuest(int QuestNumber);
    // Opens the completed dialog of the lowest quest that reached its target; true when it did.
    bool CheckQuest();
    // True when quest `numbTask` is complete; else shows it in the current quest bar.
    bool LoadTask(int numbTask);
    int GetQuestTarget(int questNumber) const;
    // Makes `QuestBar` the current quest bar ("questTask", "progress", "Slider" below it).
    void loadQuestUI(GameObject* QuestBar);

    int Progress(int questNumber);
    bool IsComplete(int questNumber);
    // The localized "quest.task_<n>" with its placeholder filled with the quest's target. In
    // right-to-left languages the dictionary hands the text out reversed ("{0}" arrives as
    // "}0{"), so the number goes in reversed too and reads right once the text is shown.
    static std::string TaskText(int questNumber);
    // Fills the one placeholder of a localized format (see TaskText) with `value`.
    static std::string FillPlaceholder(const std::string& format, const std::string& value, bool rightToLeft);

    void Awake() override;
    void Start() override;

    // CheckQuest for handlers bound in data.
    void CheckQuestFromData();

private:
    bool ValidQuest(int questNumber, const char* caller) const;
    void EnsureLoaded();
    bool loaded_ = false;
    Ref<GameObject> openDialog_;  // the quest-completed dialog opened last
};

}  // namespace mower
