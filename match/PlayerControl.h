// The player's mower in a match: takes a spawn point and a trail, wears the chosen skin, cuts the
// grass regions it is inside while the screen is touched, scores from cuts, objects, pickups and
// eliminated bots, grows level by level (scale, activation capsule, camera view, speed, trail),
// drops the two pickups, keeps the HUD's name, level and progress, reports to the leaderboard and
// settles its contact fights with bots by level.
//
// Without a match controller (the menu and shop preview) it only binds its own parts, plays the
// engine sound, wears the skin and shakes; frame and contact logic stay idle.
// Limits: table lookups are clamped to the table's last entry (with a log line) instead of
// reading past the end; at the top level a further score does not level up again. Main thread
// only; the cut routine polls on real time, popups wait on game time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/component.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace mower {

class RegionGenerator;

class PlayerControl : public Component {
    MOWER_COMPONENT(PlayerControl, Component)
public:
    static inline Ref<PlayerControl> Instance;  // the player's mower

    int scoreLevel = 0;  // level index, shown plus one
    Ref<Text> namePlayer, actLVL;
    Ref<Slider> progressLvL;
    Ref<Image> imgJoystick;
    Ref<Joystick> joystick;
    Ref<AudioSource> soundPlayer;  // the engine sound
    Ref<GameObject> _transform;    // the mower's root
    // The match's growth tables, taken from the controller at set-up.
    std::vector<int> scoreAddEnemyCount;
    std::vector<int> scoreLevelCount;
    std::vector<float> scoreAddCount;
    std::vector<float> cameraField;
    std::vector<float> scaleNum;
    // The activation capsule per level: height, radius, height of its centre.
    std::vector<int> hCollider{8, 12, 15, 19, 25, 33, 47, 70, 70};
    std::vector<float> radCollider{1.5f, 2.5f, 3.5f, 5.0f, 6.5f, 9.5f, 13.0f, 20.0f, 20.0f};
    std::vector<float> yCollider{0.8f, 1.4f, 2.5f, 4.1f, 6.0f, 9.5f, 16.0f, 27.0f, 27.0f};
    int _score = 0;
    int _scoreCounter = 0;  // one-point scores so far: they are shown grouped
    float veclity = 0.0f;   // velocity of the field-of-view smoothing
    bool _cameraChangeDO = false;
    bool _expOn = false, _speedOn = false;  // the pickup of that kind was placed this match
    Ref<Camera> _camera;
    Ref<GameObject> _model;  // the first child: the visible model
    Ref<GameObject> _trTrail;
    Ref<TrailRenderer> _trail;
    std::vector<Ref<ParticleSystem>> _grass;  // 0 grass cut, 1 object hit, 2 grass cut at night
    Ref<ParticleSystem> _lvlUp, _boom;
    Ref<CapsuleCollider> _onOffColl;                // the camera child "OnOffMesh"
    std::vector<Ref<MeshRenderer>> RendererDetail;  // the parts that wear the skin
    std::vector<Material> SkinType, TrailType;      // by skin index
    float widthTrail = 1.0f;
    std::vector<Ref<RegionGenerator>> CutRegion;  // the grass regions the mower is inside
    float inputRadius = 1.0f;                     // cutting radius, world units
    glm::vec3 oldPlace{0.0f};                     // no pass cuts within 1 unit of this point
    bool isUpScore = false;
    glm::vec3 newPos{0.0f}, newTrail{0.0f}, newScale{0.0f};

    static void Reflect(TypeBuilder<PlayerControl>& t);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider* other) override;

    void cashAll();
    int GetExp() const { return _score; }
    void scoreAdd(int objLevel);
    void scoreAddEnemy(int scoreLevelEnemy);
    void AddBonusExp();
    void AddSpeedBoost();
    void LevelUp();
    void RefreshProgress();
    void scoreAddPlay();

    // The contact rule with a bot of `botLevel` named `botName`: the higher level eliminates the
    // other, equal levels do nothing; ignored while the match is not running. `deadEnemy` removes
    // the bot from play.
    void ContactEnemy(GameObject* bot, int botLevel, const std::string& botName,
                      const std::function<void()>& deadEnemy);

    // A score popup's text: "+" and the number without trailing zeros (+5, +2.5).
    static std::string PlusText(float value);

private:
    Coroutine CheckCut();
    Coroutine waitScoreAddText(int objLevel);
    Coroutine waitScoreAddEnemyText(int scoreLevelEnemy);
    Coroutine speedBoost();
    void modelAnim();
    void ApplySkin();
    // A "+N" popup from the pool with its text set (nullptr without a pool), and its return.
    GameObject* TakeScorePopup(const std::string& text);
    void ReturnScorePopup(const Ref<GameObject>& popup);
    void PlacePickup(const TemplateRef& pickup, const char* what, Ref<GameObject>& ready);
    // A pickup made now, hidden, with its arrow, for a level-up to place later.
    static GameObject* MakePickupAhead(const TemplateRef& pickup);
    void EngineSound();
    static bool SoundsMuted();

    float modelBaseY_ = 0.0f;  // the model's resting height, so restarting the shake never drifts
    // The two pickups a level-up may drop (each at most once a match), made with the scene so
    // that placing one makes nothing mid-match.
    Ref<GameObject> readyExp_, readySpeed_;
    std::vector<Component*> pickupColliders_;
};

}  // namespace mower
