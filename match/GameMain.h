// The match controller of "GameScreen": picks and places the map, binds the HUD, creates the
// player's mower and the bots at the spawn points, runs the match clock on the wall clock, counts
// the player's eliminations, plays the eating sounds and ends the match by opening the results.
// It also holds the match-wide tables the mowers read (growth tables, spawn points and trails,
// colours, bot nicknames) and the flag `gameOverDO`, read through MatchRunning() by every object
// that acts only while the match is in play. It hands the field its match link (field/match_link.h)
// while it lives.
//
// Limits: one controller per match scene (the first live one is `Instance`). The HUD paths are
// trusted to exist, as the scene is built with them; `gameOver()` tests each object it touches.
// Times: `timeGame` and `textTime` are seconds; `lastTime`/`nowTime` are wall-clock seconds
// since the Unix epoch (doubles, so the runner can read them).
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace mower {

class Enemy;

class GameMain : public Component {
    MOWER_COMPONENT(GameMain, Component)
public:
    static inline Ref<GameMain> Instance;
    // A map variant every match plays (the program's --map), -1 to draw it as a match does.
    static inline int forcedMap = -1;

    int CounterEnemy = 9;                // bots still to be eliminated before the match ends
    int Killed = 0;                      // bots eliminated by the player
    std::vector<std::string> enemyName;  // the bot nickname table, filled at the first frame
    bool GiftOpen = false;
    bool gameOverDO = true;             // the match is not running (before the countdown ends, after the end)
    Ref<GameObject> GameUI;             // "GameUI"
    Ref<GameObject> Crawn;              // "MapDetails/Crawn"
    std::vector<Ref<GameObject>> gost;  // every "obj" at the first frame: targets for the bots
    std::vector<Ref<mower::Enemy>> Enemy;  // the bots created for this match
    std::vector<TemplateRef> Map;          // editor: the map variants (3 is the night map)
    std::vector<glm::vec3> StartSpawnPos;  // editor: one start position per map variant
    Ref<GameObject> SpawnPos;              // editor: moved to the chosen map's start position
    std::vector<float> scoreAddCount;      // editor: score per cut / scoring object by objLevel
    std::vector<int> scoreAddEnemyCount;   // editor: score for a bot of each level
    std::vector<int> scoreLevelCount;      // editor: score threshold of each level
    std::vector<float> cameraField;        // editor: camera field of view per player level
    std::vector<float> scaleNum;           // editor: mower scale per level
    Ref<Text> txtKilled, txtTimer, txtTimeLast;
    float timeGame = 150.0f;                 // editor: match length, seconds
    int enemyCount = 9;                      // editor: bots wanted
    std::vector<std::string> eatSound;       // editor: effect clips by track number
    std::vector<std::string> carSound;       // editor: engine clips (0 driving, 1 cutting)
    std::vector<Ref<AudioSource>> Sound;     // the controller's own sources; the first two are used
    double lastTime = 0;                     // wall clock when the clock (re)started
    double nowTime = 0;                      // wall clock when the match ends
    double textTime = 0;                     // remaining match time, seconds
    Ref<GameObject> gameOverUI;              // editor: the results screen root
    std::vector<Ref<TrailRenderer>> trails;  // editor: one per spawn point, same order
    std::vector<Ref<GameObject>> ePoints;    // editor: the spawn points; each mower takes one
    std::vector<Color> colorList;            // editor: entry 0 is the player's colour
    Material NightTree;                      // editor: cleared unless the night map was chosen
    bool upNewbieQuest = false;

    static void Reflect(TypeBuilder<GameMain>& t);

    // Whether a match is in play: a live controller whose countdown has ended and whose match has
    // not (gameOverDO clear). False without a controller: menus, tools and a field shown alone
    // have no match. The one answer to "is the match running"; ask nothing else.
    static bool MatchRunning();

    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;  // the back key, polled after each frame

    void gameOver();
    void AddKill();
    void CheckQuest();
    void PlaySound(int numbTrack);

    void OnClickBack();
    void OnClickShop();
    void OnClickX2();

    // "mm:ss" of a span of seconds (minutes and seconds components, truncated toward zero).
    static std::string FormatClock(double seconds);
    // The fixed nickname table (66 distinct names).
    static const std::vector<std::string>& NicknameTable();

private:
    void ShowKills();
    void ChooseMap();
    void CreateMowers();
};

}  // namespace mower
