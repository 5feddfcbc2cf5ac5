// The match controller: map choice, HUD binding, mowers, the wall-clock match clock, kills,
// the two-source eating sounds, the end of the match and the HUD buttons.
#include "match/GameMain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "field/match_link.h"
#include "frontend/DontDestroy.h"
#include "localization/Localizator.h"
#include "match/Enemy.h"
#include "match/GameOver.h"
#include "match/LeaderBoard.h"
#include "platform/gameobject.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "progression/QuestManager.h"
#include "progression/Var.h"
#include "services/ADS.h"
#include "services/AnalHelper.h"

namespace mower {

MOWER_REGISTER(GameMain)

void GameMain::Reflect(TypeBuilder<GameMain>& t) {
    t.Field(MOWER_MEMBER(CounterEnemy))
        .Field(MOWER_MEMBER(Killed))
        .Field(MOWER_MEMBER(enemyName))
        .Field(MOWER_MEMBER(GiftOpen))
        .Field(MOWER_MEMBER(gameOverDO))
        .Field(MOWER_MEMBER(GameUI))
        .Field(MOWER_MEMBER(Crawn))
        .Field(MOWER_MEMBER(gost))
        .Field(MOWER_MEMBER(Enemy))
        .Field(MOWER_MEMBER(Map))
        .Field(MOWER_MEMBER(StartSpawnPos))
        .Field(MOWER_MEMBER(SpawnPos))
        .Field(MOWER_MEMBER(scoreAddCount))
        .Field(MOWER_MEMBER(scoreAddEnemyCount))
        .Field(MOWER_MEMBER(scoreLevelCount))
        .Field(MOWER_MEMBER(cameraField))
        .Field(MOWER_MEMBER(scaleNum))
        .Field(MOWER_MEMBER(txtKilled))
        .Field(MOWER_MEMBER(txtTimer))
        .Field(MOWER_MEMBER(txtTimeLast))
        .Field(MOWER_MEMBER(timeGame))
        .Field(MOWER_MEMBER(enemyCount))
        .Field(MOWER_MEMBER(eatSound))
        .Field(MOWER_MEMBER(carSound))
        .Field(MOWER_MEMBER(Sound))
        .Field(MOWER_MEMBER(lastTime))
        .Field(MOWER_MEMBER(nowTime))
        .Field(MOWER_MEMBER(textTime))
        .Field(MOWER_MEMBER(gameOverUI))
        .Field(MOWER_MEMBER(trails))
        .Field(MOWER_MEMBER(ePoints))
        .Field(MOWER_MEMBER(colorList))
        .Field(MOWER_MEMBER(NightTree))
        .Field(MOWER_MEMBER(upNewbieQuest))
        .Method("gameOver", &GameMain::gameOver)
        .Method("AddKill", &GameMain::AddKill)
        .Method("PlaySound", &GameMain::PlaySound)
        .Method("OnClickBack", &GameMain::OnClickBack)
        .Method("OnClickShop", &GameMain::OnClickShop)
        .Method("OnClickX2", &GameMain::OnClickX2);
}

namespace {

double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(WallClock::Now().time_since_epoch()).count();
}

std::string TwoDigits(long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02ld", v);
    return buf;
}

Text* TextAt(const char* path) {
    GameObject* go = FindByPath(path);
    Text* text = go ? go->GetComponent<Text>() : nullptr;
    if (!text) Log::Error(std::string("GameMain: no text label at ") + path);
    return text;
}

}  // namespace

std::string GameMain::FormatClock(double seconds) {
    // Components of a time span: they truncate toward zero, as the span's own parts do.
    long total = static_cast<long>(std::trunc(seconds));
    return TwoDigits((total / 60) % 60) + ":" + TwoDigits(total % 60);
}

bool GameMain::MatchRunning() {
    const GameMain* main = Instance.Get();
    return main && !main->gameOverDO;
}

void GameMain::Awake() {
    RegisterInstance(this);
    // Grown mowers and their senses span tens of units: coarse broadphase cells keep each
    // shape's query to a few cells (what collides does not depend on the size).
    Physics::SetCellSize(16.0f);
    // Trees grow and grass is cut by the field; it asks the match through this link.
    MatchLink::Hand({&GameMain::MatchRunning, [] {
                         const GameMain* main = Instance.Get();
                         return main && main->NightTree ? &main->NightTree : nullptr;
                     }});
    ChooseMap();

    Sound.clear();
    for (AudioSource* s : gameObject()->GetComponents<AudioSource>()) Sound.push_back(s);
    GameUI = FindByPath("GameUI");
    Crawn = FindByPath("MapDetails/Crawn");
    txtKilled = TextAt("GameUI/GameScreen/timer_kills/killed");
    txtTimer = TextAt("GameUI/GameScreen/timer_kills/timer");
    txtTimeLast = TextAt("GameUI/GameScreen/timeLastUI");
    ShowKills();
}

void GameMain::ChooseMap() {
    if (Map.empty()) {
        Log::Error("GameMain: no map variants");
        return;
    }
    if (Var::counterGame != 0 || forcedMap >= 0) {
        int a = Random::Range(0, static_cast<int>(Map.size()) - 1);
        // A forced map still makes the draw, so the rest of the match sees the same sequence.
        if (forcedMap >= 0) a = std::min(forcedMap, static_cast<int>(Map.size()) - 1);
        if (a != 3) NightTree = Material{};
        if (!Instantiate(Map[a]))
            Log::Error("GameMain: map variant " + std::to_string(a) + " could not be created");
        if (SpawnPos && a < static_cast<int>(StartSpawnPos.size()))
            SpawnPos->transform().SetPosition(StartSpawnPos[a]);
        else
            Log::Error("GameMain: no start position for map variant " + std::to_string(a));
    } else {
        // The very first match always plays the day map the tutorial was made for.
        NightTree = Material{};
        if (!Instantiate(Map[0])) Log::Error("GameMain: map variant 0 could not be created");
    }
}

void GameMain::OnDestroy() {
    // The first live controller is the one the link asks; another one keeps it.
    if (!Instance || Instance.Get() == this) MatchLink::Take();
}

void GameMain::Start() {
    // The eating sounds are loaded with the match, not at their first bite.
    std::size_t longest = 0;
    for (const std::string& clip : eatSound) {
        AudioSource::PreloadClip(clip);
        longest = std::max(longest, clip.size());
    }
    for (const Ref<AudioSource>& sound : Sound)
        if (AudioSource* source = sound.Get()) source->ReserveClipName(longest);
    enemyName = NicknameTable();
    CreateMowers();
    if (NightTree) {
        // At night every mower drives with its headlights on.
        for (const char* tag : {"Player", "enemy"})
            for (GameObject* mower : FindGameObjectsWithTag(tag))
                if (GameObject* lights = mower->Find("Headlights")) lights->SetActive(true);
    }
    lastTime = WallSeconds();
    gost.clear();
    for (GameObject* go : FindGameObjectsWithTag("obj")) gost.push_back(go);
    if (txtTimer) txtTimer->text = FormatClock(timeGame);
}

void GameMain::CreateMowers() {
    // The player first: its set-up takes a spawn point before the bots are counted.
    if (!Instantiate(Var::goPlayer)) Log::Error("GameMain: the player's mower could not be created");
    if (static_cast<int>(ePoints.size()) < enemyCount) enemyCount = static_cast<int>(ePoints.size());
    Enemy.assign(static_cast<std::size_t>(std::max(enemyCount, 0)), Ref<mower::Enemy>());
    const PrefabManager* prefabs = Var::MainPrefabs.get();
    if (enemyCount > 0 && (!prefabs || prefabs->Enemy.empty())) {
        Log::Error("GameMain: no bot templates in the catalogue");
        return;
    }
    for (auto& entry : Enemy) {
        int pick = Random::Range(0, static_cast<int>(prefabs->Enemy.size()) - 1);
        // The bot's own set-up takes its spawn point.
        GameObject* bot = Instantiate(prefabs->Enemy[pick]);
        entry = bot ? bot->GetComponent<mower::Enemy>() : nullptr;
        if (bot && !entry)
            Log::Error("GameMain: bot template " + prefabs->Enemy[pick].name + " has no Enemy");
    }
}

void GameMain::FixedUpdate() {
    double now = WallSeconds();
    if (gameOverDO) {
        lastTime = now;  // the clock does not run before the start or after the end
        return;
    }
    nowTime = lastTime + timeGame;
    textTime = nowTime - now;
    if (textTime <= 0) {
        gameOver();
        return;
    }
    if (txtTimer) txtTimer->text = FormatClock(textTime);
    long total = static_cast<long>(std::trunc(textTime));
    long secondsPart = total % 60;
    if (textTime <= 11.0) {
        if (txtTimeLast) {
            txtTimeLast->SetEnabled(true);
            txtTimeLast->text = std::to_string(secondsPart);
        }
        return;
    }
    if (secondsPart == 0 && !upNewbieQuest) {
        if (QuestManager* quests = QuestManager::Instance.Get()) quests->addToQuest(10, 1);
        upNewbieQuest = true;
    }
}

void GameMain::LateUpdate() {
    // A playing video owns the screen and its back key, as the networks' full-screen views do.
    if (Input::GetBackKeyDown() && !(ADS::Instance && ADS::Instance->videoPlaying())) OnClickBack();
}

void GameMain::gameOver() {
    gameOverDO = true;
    if (gameOverUI) gameOverUI->SetActive(true);
    if (txtTimer) txtTimer->gameObject()->SetActive(false);
    if (LeaderBoard::Instance) LeaderBoard::Instance->gameObject()->SetActive(false);
}

void GameMain::ShowKills() {
    if (txtKilled) txtKilled->text = Localizator::GetTextValue("kills") + std::to_string(Killed);
}

void GameMain::AddKill() {
    ++Killed;
    ShowKills();
    CheckQuest();
}

void GameMain::CheckQuest() {
    for (int quest : {7, 8, 9}) {
        QuestManager* quests = QuestManager::Instance.Get();
        if (!quests) return;
        quests->addToQuest(quest, 1);
    }
}

void GameMain::PlaySound(int numbTrack) {
    DontDestroy* audio = DontDestroy::Instance.Get();
    if (audio && audio->_click && audio->_click->mute) return;
    if (numbTrack < 0 || numbTrack >= static_cast<int>(eatSound.size())) {
        Log::Error("GameMain.PlaySound: no eating sound " + std::to_string(numbTrack));
        return;
    }
    for (std::size_t i = 0; i < Sound.size() && i < 2; ++i) {
        AudioSource* source = Sound[i].Get();
        if (!source || source->IsPlayingNow()) continue;
        source->SetClip(eatSound[numbTrack]);
        source->Play();
        return;
    }
    // Both sources busy: the sound is dropped, so a burst of hits never stacks up noise.
}

void GameMain::OnClickBack() {
    if (ADS::Instance) ADS::Instance->Show("StartScreen");
}

void GameMain::OnClickShop() {
    AnalHelper::SendEvent(AnalHelper::TypeEvent::BTN_CNT, "");
    AnalHelper::SendEvent(AnalHelper::TypeEvent::BTN_CNT, std::to_string(Var::counterGame.get()));
    if (DontDestroy::Instance) DontDestroy::Instance->PlayTrack(0);
    if (ADS::Instance) ADS::Instance->Show("ShopScreen");
}

void GameMain::OnClickX2() {
    if (DontDestroy::Instance) DontDestroy::Instance->PlayTrack(0);
    if (Var::counterGame % 3 != 0) {
        if (GameOver::Instance) GameOver::Instance->TakePoints();
    } else {
        if (ADS::Instance) {
            ADS::Instance->RewardNumb = ADS::ModeAds::X2;
            ADS::Instance->ShowVideoAds();
        }
    }
}

const std::vector<std::string>& GameMain::NicknameTable() {
    static const std::vector<std::string> names = {
        "Grasshopper",  "BladeSpinner7", "mow_king",    "TurfTitan",   "CloverHunter", "Weedwhacker",
        "lawn_rover",   "Mulch_Master",  "Sprocket",    "DaisyCutter", "Hedgehog_99",  "greenstreak",
        "Rotor",        "Turbo_Tom",     "PatchWork",   "Zigzag",      "Buzz_Saw",     "Meadowlark",
        "Pixel_Pete",   "RustyBlade",    "Fern",        "Chomper",     "Sod_Squad",    "Tumbleweed",
        "kiwi_kid",     "Nibbler",       "Thunder_Mow", "Stripes",     "HayMaker",     "Dandelion42",
        "Gearbox",      "Lucky_Clover",  "Scrappy",     "TrimTrim",    "Marigold",     "Dusty_Dan",
        "Sprinter",     "Oakley",        "Bramble",     "Zoom_Zoom",   "ChopChop",     "Willow_7",
        "Fuzzy",        "Pebble",        "MossBoss",    "Clipper",     "Rumble_Bee",   "Acorn",
        "speedy_snail", "Thistle",       "Ivy_Leaf",    "Cobalt",      "Maverick_3",   "Shredder",
        "Bumblebee",    "Tractor_Tim",   "Yard_Yeti",   "Nova",        "SpinCycle",    "Juniper",
        "BigWheel",     "Crumbs",        "Hopscotch",   "Wildcat_12",  "Sunny_Side",   "Rev",
    };
    return names;
}

}  // namespace mower
