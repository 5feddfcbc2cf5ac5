// The quest table, its persistence, the quest checks and the current quest bar.
#include "progression/QuestManager.h"

#include <climits>

#include "frontend/Window.h"
#include "localization/Localizator.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "progression/QuestUpDial.h"
#include "progression/StoredRead.h"
#include "progression/Var.h"

namespace mower {

// Keeps one progress and completion table in memory, fills it from the preferences on first use,
// and writes each later change back at once. addToQuest raises progress up to the target and stops
// there; CheckQuest later picks a reached quest, opens its dialog and only then marks it complete.
// The public calls that read the table go through ValidQuest and EnsureLoaded first, so they work
// before Start but need Awake to have set up the table. LoadTask draws into the widgets that
// loadQuestUI bound last.
MOWER_REGISTER(QuestManager)

namespace {

// These key names are the saved format: changing one would orphan the progress players have
// already stored.
std::string ProgressKey(int n) {
    return "Progress_" + std::to_string(n);
}
std::string QuestKey(int n) {
    return "Quest_" + std::to_string(n);
}

bool ShopIsLive() {
    return peers::LiveInstance("SkinsMain") != nullptr;
}

// Turns any stored state into a count of at least 0. A bad value is only read as 0, not rewritten,
// so it stays in the store until the next write for this quest. A value above the target is kept:
// 180 for quest 2, whose target is 150, counts as reached.
int LoadProgress(int n) {
    int value = 0;
    switch (ReadStoredInt(ProgressKey(n), value)) {
        case StoredState::Absent:
            return 0;
        case StoredState::OtherType:
            Log::Error("QuestManager: stored " + ProgressKey(n) + " is not a number; read as 0");
            return 0;
        case StoredState::Int:
            break;
    }
    if (value < 0) {
        Log::Error("QuestManager: stored " + ProgressKey(n) + " " + std::to_string(value) +
                   " is negative; read as 0");
        return 0;
    }
    return value;
}

// The key's presence is what the other screens read as "complete", so a present key that holds
// no count is made a count of 1 rather than dropped.
int LoadCompletion(int n) {
    int value = 0;
    StoredState state = ReadStoredInt(QuestKey(n), value);
    if (state == StoredState::Absent) return 0;
    if (state == StoredState::Int && value >= 1) return value;
    Log::Error("QuestManager: stored " + QuestKey(n) + " holds no completion count; counted as 1");
    Prefs::SetInt(QuestKey(n), 1);
    return 1;
}

}  // namespace

void QuestManager::Reflect(TypeBuilder<QuestManager>& t) {
    t.Field("OpenMover", &QuestManager::OpenMover)
        .Field("txtProgressQuest", &QuestManager::txtProgressQuest)
        .Field("txtQuest", &QuestManager::txtQuest)
        .Field("slProgressBar", &QuestManager::slProgressBar)
        .Field("goQuestBar", &QuestManager::goQuestBar)
        .Field("CheckQuestComplete", &QuestManager::CheckQuestComplete)
        .Method("CheckQuest", &QuestManager::CheckQuestFromData);
}

// A second manager destroys its whole game object and returns before touching its table. For the
// first one, the assign gives CheckQuestComplete exactly kQuestCount entries whatever the data put
// there, which the unchecked indexing elsewhere relies on.
void QuestManager::Awake() {
    if (!RegisterInstance(this)) {
        Destroy(gameObject());  // one table for the whole run
        return;
    }
    for (int n = 0; n < kQuestCount; ++n) allTargetQuest[n] = {0, kTargets[n]};
    CheckQuestComplete.assign(kQuestCount, 0);
    // Being complete makes addToQuest and clearToQuest leave quest 0 alone, and LoadTask report it
    // as done.
    CheckQuestComplete[0] = 1;  // the default slot
}

void QuestManager::Start() {
    EnsureLoaded();
}

// Reads the store once; from then on the table in memory is what counts, and a key changed
// elsewhere is not noticed. The loop starts at 1 because quest 0 has no stored state to read.
void QuestManager::EnsureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    for (int n = 1; n < kQuestCount; ++n) {
        allTargetQuest[n][0] = LoadProgress(n);
        CheckQuestComplete[n] = LoadCompletion(n);
    }
}

bool QuestManager::ValidQuest(int questNumber, const char* caller) const {
    if (questNumber >= 0 && questNumber < kQuestCount) return true;
    Log::Error(std::string("QuestManager.") + caller + ": no quest " + std::to_string(questNumber));
    return false;
}

// Needs no EnsureLoaded: targets come from the constant table, not from the store.
int QuestManager::GetQuestTarget(int questNumber) const {
    if (!ValidQuest(questNumber, "GetQuestTarget")) return 0;
    return kTargets[questNumber];
}

int QuestManager::Progress(int questNumber) {
    if (!ValidQuest(questNumber, "Progress")) return 0;
    EnsureLoaded();
    return allTargetQuest[questNumber][0];
}

bool QuestManager::IsComplete(int questNumber) {
    if (!ValidQuest(questNumber, "IsComplete")) return false;
    EnsureLoaded();
    return CheckQuestComplete[questNumber] != 0;
}

void QuestManager::addToQuest(int QuestNumber, int add) {
    if (!ValidQuest(QuestNumber, "addToQuest")) return;
    EnsureLoaded();
    // The order of the checks matters: a complete or reached quest returns quietly, so a negative
    // amount is logged only for a quest that could still grow.
    if (CheckQuestComplete[QuestNumber] != 0) return;
    auto& [progress, target] = allTargetQuest[QuestNumber];
    if (progress >= target) return;  // reached: waits for its dialog and takes no more
    if (add < 0) {
        Log::Error("QuestManager.addToQuest: negative amount " + std::to_string(add) + " for quest " +
                   std::to_string(QuestNumber) + " ignored");
        return;
    }
    progress = SaturatingAdd(progress, add);  // a stored progress may be negative or near INT_MAX
    // Progress may overshoot: quest 5 at 4 of 5 given 3 is stored as 7. This happens at most once
    // per climb, as the next call finds the target reached.
    Prefs::SetInt(ProgressKey(QuestNumber), progress);
    // A quest reached in the shop is seen there at once; anywhere else the skins button says so.
    if (progress >= target && !ShopIsLive()) Var::hasNewCar = 1;
}

// A quest that reached its target but has not had its dialog yet is still incomplete here, so it
// loses its progress too. Completed quests keep theirs.
void QuestManager::clearToQuest(int QuestNumber) {
    if (!ValidQuest(QuestNumber, "clearToQuest")) return;
    EnsureLoaded();
    if (CheckQuestComplete[QuestNumber] != 0) return;
    allTargetQuest[QuestNumber][0] = 0;
    Prefs::SetInt(ProgressKey(QuestNumber), 0);
}

bool QuestManager::CheckQuest() {
    EnsureLoaded();
    // One dialog at a time: the open one runs the next check when it is gone.
    if (GameObject* open = openDialog_.Get(); open && !open->PendingDestroy()) return false;
    // Stops at the lowest quest that is incomplete and has reached its target. With quest 4 at 1
    // of 1 and quest 7 at 10 of 10 it picks 4; quest 7 gets its turn in the check run after that
    // dialog closes.
    int n = 1;
    while (n < kQuestCount && (CheckQuestComplete[n] != 0 || allTargetQuest[n][0] < allTargetQuest[n][1]))
        ++n;
    if (n >= kQuestCount) return false;
    // Set before the dialog is created, because a dialog whose shownQuest is still -1 falls back
    // to this number.
    OpenMover = n;
    const TemplateRef* tmpl = Var::MainPrefabs ? &Var::MainPrefabs->QuestUp : nullptr;
    GameObject* dialog = tmpl ? Window::Create(*tmpl, "QuestManager.CheckQuest") : nullptr;
    // Not shown means not complete yet: the quest waits for the next check.
    if (!dialog) return false;
    if (QuestUpDial* dial = dialog->GetComponent<QuestUpDial>()) dial->shownQuest = n;
    openDialog_ = dialog;
    // The scan skips quests with a count above 0, so this step takes the count from 0 to 1. It
    // comes after the dialog exists, so a failed creation leaves the quest eligible for the next
    // check.
    CheckQuestComplete[n] += 1;
    Prefs::SetInt(QuestKey(n), CheckQuestComplete[n]);
    return true;
}

// Reflect publishes this under the name "CheckQuest"; the result is dropped because a data handler
// has no use for it.
void QuestManager::CheckQuestFromData() {
    CheckQuest();
}

bool QuestManager::LoadTask(int numbTask) {
    if (!ValidQuest(numbTask, "LoadTask")) return false;
    EnsureLoaded();
    // A complete quest returns before any widget is touched, so the bar keeps its earlier contents
    // and the caller decides what to show instead.
    if (CheckQuestComplete[numbTask] != 0) return true;
    int progress = allTargetQuest[numbTask][0];
    int target = allTargetQuest[numbTask][1];
    if (Text* task = txtQuest.Get()) task->text = TaskText(numbTask);
    if (Text* line = txtProgressQuest.Get())
        line->text = std::to_string(progress) + " / " + std::to_string(target);
    if (Slider* bar = slProgressBar.Get()) {
        bar->maxValue = static_cast<float>(target);
        bar->SetValue(static_cast<float>(progress), false);
    }
    return false;
}

void QuestManager::loadQuestUI(GameObject* QuestBar) {
    goQuestBar = QuestBar;
    // The old widgets are dropped before the new bar is looked at. With a null bar, or one lacking
    // a child, LoadTask then skips the missing widgets instead of writing into the previous bar.
    txtQuest = nullptr;
    txtProgressQuest = nullptr;
    slProgressBar = nullptr;
    if (!QuestBar) {
        Log::Error("QuestManager.loadQuestUI: no quest bar");
        return;
    }
    GameObject* task = QuestBar->Find("questTask");
    GameObject* progress = QuestBar->Find("progress");
    GameObject* slider = QuestBar->Find("Slider");
    txtQuest = task ? task->GetComponent<Text>() : nullptr;
    txtProgressQuest = progress ? progress->GetComponent<Text>() : nullptr;
    slProgressBar = slider ? slider->GetComponent<Slider>() : nullptr;
    if (!txtQuest || !txtProgressQuest || !slProgressBar)
        Log::Error("QuestManager.loadQuestUI: " + QuestBar->Path() + " lacks questTask, progress or Slider");
}

std::string QuestManager::FillPlaceholder(const std::string& format, const std::string& value,
                                          bool rightToLeft) {
    // The dictionary reverses right-to-left texts whole, placeholder included; the number must be
    // reversed with them or it would read backwards once the text is shown.
    const std::string token = rightToLeft ? "}0{" : "{0}";
    const std::string filled = rightToLeft ? Localizator::Reverse(value) : value;
    std::string out = format;
    // Each search resumes behind the inserted value, so a value that itself contains the token
    // cannot make the loop run forever. In a right-to-left text 150 goes in as "051" and reads 150
    // after the reversal.
    auto replaceAll = [&](const std::string& token) {
        for (std::size_t at = out.find(token); at != std::string::npos;
             at = out.find(token, at + filled.size()))
            out.replace(at, token.size(), filled);
    };
    replaceAll(rightToLeft ? "}0{" : "{0}");
    if (rightToLeft) replaceAll("{0}");  // a text written pre-reversed in the file
    return out;
}

// Static and based on the constant targets, so it works without a manager. A number out of range
// gives an empty text with no log line.
std::string QuestManager::TaskText(int questNumber) {
    if (questNumber < 0 || questNumber >= kQuestCount) return {};
    std::string format = Localizator::GetTextValue("quest.task_" + std::to_string(questNumber));
    return FillPlaceholder(format, std::to_string(kTargets[questNumber]),
                           Localizator::IsRightToLeft(Localizator::activeLanguage));
}

}  // namespace mower
