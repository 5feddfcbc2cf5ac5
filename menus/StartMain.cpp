// The main menu's panel: filling it, its buttons, the difficulty switch and the seasonal check.
#include "menus/StartMain.h"

#include <chrono>
#include <ctime>

#include "frontend/DontDestroy.h"
#include "frontend/SceneChange.h"
#include "frontend/Window.h"
#include "localization/Localizator.h"
#include "menus/CommonMain.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "progression/QuestManager.h"
#include "progression/Var.h"
#include "services/ADS.h"
#include "services/AnalHelper.h"
#include "services/NotificationManager.h"

namespace mower {

// Fills the menu panel when the scene opens and turns its buttons into scene changes, panel
// switches and dialogs. Both ways into a match end in Play: directly, or through a rewarded video
// whose handler calls PlayWithADV(false), which sets Var::PlusLVL first. The leaving_ flag lets
// just one of them load the match. Start also runs the seasonal check, which either schedules a
// reminder or adds progress to a quest, depending on the local date.
MOWER_REGISTER(StartMain)

namespace {

// CheckQuests spells this number out again in its "Quest_10" and "Progress_10" keys, so they have
// to change together.
constexpr int kNewbieQuest = 10;
constexpr int kSeasonalQuest = 20;

// Today on the device's calendar.
std::tm LocalToday() {
    std::time_t now = std::chrono::system_clock::to_time_t(WallClock::Now());
    std::tm tm{};
    // Fills a struct owned by the caller, not a shared static one. Its month and day of year count
    // from 0, which HalloweenTimer allows for.
    localtime_r(&now, &tm);
    return tm;
}

// Falls back to the built-in table so the progress label still has a target without a quest
// manager. The index is not checked, so pass only existing quest numbers.
int QuestTarget(int quest) {
    return QuestManager::Instance ? QuestManager::Instance->GetQuestTarget(quest)
                                  : QuestManager::kTargets[quest];
}
void AddQuest(int quest, int amount) {
    if (QuestManager::Instance) QuestManager::Instance->addToQuest(quest, amount);
}
void RequestLevelUpVideo() {
    if (!ADS::Instance) {
        Log::Error("StartMain: no ads controller for the level-up video");
        return;
    }
    // Has to match the mode Awake registered its handler under, and is set before the video is
    // requested.
    ADS::Instance->RewardNumb = ADS::ModeAds::LVL;
    ADS::Instance->ShowVideoAds();
}

void ScheduleSeasonalReminder(const std::string& text, const std::string& title, WallClock::TimePoint when) {
    if (NotificationManager::Instance)
        NotificationManager::Instance->MakeNotification(text, title, when);
    else
        Log::Info("StartMain: no notification manager; the seasonal reminder is not scheduled");
}

}  // namespace

void StartMain::Reflect(TypeBuilder<StartMain>& t) {
    t.Field("txtNickname", &StartMain::txtNickname)
        .Field("imgNewSkins", &StartMain::imgNewSkins)
        .Field("btnForFirstStart", &StartMain::btnForFirstStart)
        .Field("txtNewbieQuest", &StartMain::txtNewbieQuest)
        .Field("HardModOn", &StartMain::HardModOn)
        .Method("Play", &StartMain::Play)
        .Method("PlayWithADV", &StartMain::PlayWithAdvButton)
        .Method("Skins", &StartMain::Skins)
        .Method("Options", &StartMain::Options)
        .Method("OpenRate", &StartMain::OpenRate)
        .Method("NewbieQuest", &StartMain::NewbieQuest)
        .Method("changeNickname", &StartMain::changeNickname)
        .Method("CheckQuests", &StartMain::CheckQuests)
        .Method("CheckABTest", &StartMain::CheckABTest)
        .Method("HalloweenTimer", &StartMain::HalloweenTimer);
}

void StartMain::Awake() {
    RegisterInstance(this);
    // Only a video watched to the end starts the match one level up; anything else stays here.
    ADS::SetRewardHandler(ADS::ModeAds::LVL, this, [this] { PlayWithADV(false); });
    CheckQuests();
}

void StartMain::OnDestroy() {
    // The reward handler captures this object, so it is removed before the object goes.
    ADS::RemoveRewardHandlers(this);
}

void StartMain::Start() {
    Var::KillerName.clear();
    if (InputField* field = txtNickname.Get()) {
        field->SetText(Var::playerName.get());
        if (GameObject* name = field->gameObject()->Find("name"))
            if (Text* label = name->GetComponent<Text>()) label->wrap = true;
    }
    // The switch shows the choice made earlier in this run (the profile load resets it to easy).
    if (Toggle* hard = HardModOn.Get()) hard->SetIsOn(Var::coeffABtest >= 4.0f, false);
    if (DontDestroy::Instance) DontDestroy::Instance->PlayFonMusic(Random::Range(0, 1), 1.0f);
    // Entries are only hidden here, never shown, so the scene must have them visible for players
    // who have finished a match.
    if (Var::counterGame == 0)
        for (auto& go : btnForFirstStart)
            if (go) go->SetActive(false);
    // The scene asks for the seasonal check each time the menu opens.
    HalloweenTimer();
}

void StartMain::Click() {
    if (CommonMain::Instance) CommonMain::Instance->PlaySound(0);
}

void StartMain::Play() {
    Click();
    // A second tap (or a late level-up reward) while the match is loading starts nothing more.
    if (leaving_) return;
    // Never cleared in this class: once the match scene has been asked for, this panel is done.
    leaving_ = true;
    // The music source belongs to DontDestroy and the engine sound to CommonMain, so both are
    // stopped by hand before the match loads. Either may be missing.
    if (DontDestroy::Instance && DontDestroy::Instance->_fon) DontDestroy::Instance->_fon->Stop();
    if (CommonMain::Instance && CommonMain::Instance->CarSound) CommonMain::Instance->CarSound->Stop();
    ShowScene("GameScreen");
}

// Called twice on the video route: the button passes true, which only requests the video, and the
// reward handler later passes false, which starts the match.
void StartMain::PlayWithADV(bool isStart) {
    if (!isStart) {
        Var::PlusLVL = true;
        Play();
        return;
    }
    RequestLevelUpVideo();
}

void StartMain::Skins() {
    // Reported before the CommonMain check, so the tap is counted even when the panel cannot
    // switch.
    AnalHelper::SendEvent(AnalHelper::TypeEvent::BTN_CNT);
    AnalHelper::SendEvent(AnalHelper::TypeEvent::BTN_CNT, std::to_string(Var::counterGame.get()));
    if (!CommonMain::Instance) return;
    Click();
    CommonMain::Instance->GoTo(CommonMain::Screen::SkinsScreen);
}

void StartMain::Options() {
    if (!CommonMain::Instance) return;
    Click();
    CommonMain::Instance->GoTo(CommonMain::Screen::OptionScreen);
}

void StartMain::OpenRate() {
    Click();
    if (Var::MainPrefabs) Window::Create(Var::MainPrefabs->Rate, "the rating dialog");
}

void StartMain::NewbieQuest() {
    Click();
    if (Var::MainPrefabs) Window::Create(Var::MainPrefabs->NewbieQuest, "the newbie-quest dialog");
    CheckQuests();
}

void StartMain::changeNickname(const std::string& text) {
    Click();
    // Stored before SetText touches the field, because the argument may refer to the field's own
    // text. The field is then filled from the stored name.
    Var::playerName = text;
    if (InputField* field = txtNickname.Get()) {
        field->SetText(Var::playerName.get());
        if (GameObject* name = field->gameObject()->Find("name"))
            if (Text* label = name->GetComponent<Text>()) label->wrap = true;
    }
}

void StartMain::CheckQuests() {
    if (Text* label = txtNewbieQuest.Get()) {
        // The presence of the key marks the quest as done, whatever its value, and the whole entry
        // is hidden. Otherwise a progress of 3 with a target of 5 reads "3/5", and no stored
        // progress reads as 0.
        if (Prefs::HasKey("Quest_10")) {
            if (GameObject* entry = label->gameObject()->parent()) entry->SetActive(false);
        } else {
            label->text = std::to_string(Prefs::GetInt("Progress_10", 0)) + "/" +
                          std::to_string(QuestTarget(kNewbieQuest));
        }
    }
    if (Var::hasNewCar == 1)
        if (Image* badge = imgNewSkins.Get()) {
            // This method runs more than once per menu, so a badge already on show is left alone;
            // otherwise each call would start another endless swing on it.
            if (!badge->enabled() || !badge->gameObject()->activeSelf()) {
                badge->SetEnabled(true);
                badge->gameObject()->SetActive(true);
                Tween::LocalRotate(badge->gameObject(), glm::vec3(0, 0, 10), 2.0f)
                    .SetEase(Ease::Flash)
                    .SetLoops(-1, LoopMode::Yoyo);
            }
        }
}

void StartMain::CheckABTest() {
    // A missing switch counts as easy. Start restores the switch by testing for 4.0 or more, so
    // the hard value must stay at or above that.
    bool hard = HardModOn && HardModOn->isOn;
    Log::Info(hard ? "hard" : "easy");
    Var::coeffABtest = hard ? 4.0f : 1.0f;
}

void StartMain::HalloweenTimer() {
    std::tm today = LocalToday();
    // Months count from 0, so 9 is October.
    bool october = today.tm_mon == 9;
    if (!Prefs::HasKey("HalloweenTimer") && october && today.tm_mday >= 1 && today.tm_mday <= 27) {
        int dayOfYear = today.tm_yday + 1;
        // Day 302 is 29 October in a common year and 28 October in a leap year. On 1 October of a
        // common year dayOfYear is 273 + 1 = 274, so the reminder is set 28 days ahead. The limit
        // of the 27th keeps the difference positive.
        auto when = WallClock::Now() + std::chrono::hours(24 * (302 - dayOfYear));
        ScheduleSeasonalReminder(Localizator::GetTextValue("halloweenGift.PushTitle"),
                                 Localizator::GetTextValue("halloweenGift.PushDesc"), when);
        // This key makes the block above run once; later calls find it and skip the reminder.
        Prefs::SetInt("HalloweenTimer", 1);
        return;
    }
    // Covers 28 to 31 October. Each call adds one to the seasonal quest, except while
    // counterSession is 1.
    if (october && today.tm_mday >= 28 && Var::counterSession != 1) AddQuest(kSeasonalQuest, 1);
}

}  // namespace mower
