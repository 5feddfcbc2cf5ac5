// The player's mower. Set-up runs at creation, because the match controller creates the mower
// and then counts the spawn points left for the bots: the mower must have taken its own by then.
#include "match/PlayerControl.h"

#include "match/Enemy.h"
#include "match/objScore.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "field/RegionGenerator.h"
#include "frontend/DontDestroy.h"
#include "match/Boost.h"
#include "match/ContentPool.h"
#include "match/GameMain.h"
#include "match/LeaderBoard.h"
#include "platform/float_chars.h"
#include "platform/gameobject.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "progression/Var.h"

namespace mower {

// Runs the player's mower from spawn to defeat. cashAll claims a spawn point and its trail, copies
// the growth tables from GameMain and joins the leaderboard; Start then launches CheckCut, which
// turns cutting into points. Cuts and beaten bots both end in scoreAddPlay, which reports the
// score, may call LevelUp and redraws the progress bar. The zero-based scoreLevel links it all: it
// indexes the growth tables and decides who wins a contact. Without a GameMain the mower is a
// preview that takes no spawn point and skips its frame and physics work.
MOWER_REGISTER(PlayerControl)

void PlayerControl::Reflect(TypeBuilder<PlayerControl>& t) {
    t.Static(MOWER_MEMBER(Instance))
        .Field(MOWER_MEMBER(scoreLevel))
        .Field(MOWER_MEMBER(namePlayer))
        .Field(MOWER_MEMBER(actLVL))
        .Field(MOWER_MEMBER(progressLvL))
        .Field(MOWER_MEMBER(imgJoystick))
        .Field(MOWER_MEMBER(joystick))
        .Field(MOWER_MEMBER(soundPlayer))
        .Field(MOWER_MEMBER(_transform))
        .Field(MOWER_MEMBER(scoreAddEnemyCount))
        .Field(MOWER_MEMBER(scoreLevelCount))
        .Field(MOWER_MEMBER(scoreAddCount))
        .Field(MOWER_MEMBER(cameraField))
        .Field(MOWER_MEMBER(scaleNum))
        .Field(MOWER_MEMBER(hCollider))
        .Field(MOWER_MEMBER(radCollider))
        .Field(MOWER_MEMBER(yCollider))
        .Field(MOWER_MEMBER(_score))
        .Field(MOWER_MEMBER(_scoreCounter))
        .Field(MOWER_MEMBER(veclity))
        .Field(MOWER_MEMBER(_cameraChangeDO))
        .Field(MOWER_MEMBER(_expOn))
        .Field(MOWER_MEMBER(_speedOn))
        .Field(MOWER_MEMBER(_camera))
        .Field(MOWER_MEMBER(_model))
        .Field(MOWER_MEMBER(_trTrail))
        .Field(MOWER_MEMBER(_trail))
        .Field(MOWER_MEMBER(_grass))
        .Field(MOWER_MEMBER(_lvlUp))
        .Field(MOWER_MEMBER(_boom))
        .Field(MOWER_MEMBER(_onOffColl))
        .Field(MOWER_MEMBER(RendererDetail))
        .Field(MOWER_MEMBER(SkinType))
        .Field(MOWER_MEMBER(TrailType))
        .Field(MOWER_MEMBER(widthTrail))
        .Field(MOWER_MEMBER(CutRegion))
        .Field(MOWER_MEMBER(inputRadius))
        .Field(MOWER_MEMBER(oldPlace))
        .Field(MOWER_MEMBER(isUpScore))
        .Field(MOWER_MEMBER(newPos))
        .Field(MOWER_MEMBER(newTrail))
        .Field(MOWER_MEMBER(newScale))
        .Method("AddBonusExp", &PlayerControl::AddBonusExp)
        .Method("AddSpeedBoost", &PlayerControl::AddSpeedBoost)
        .Method("scoreAdd", static_cast<void (PlayerControl::*)(int)>(&PlayerControl::scoreAdd));
}

namespace {

// The entry of a growth table; a short table gives its last entry (0 when empty) and a log line,
// since reading past the end would be a crash, not a game rule.
template <class T>
T TableAt(const std::vector<T>& table, int index, const char* name) {
    // With five entries, index 7 logs and gives entry 4, and index -1 logs and gives entry 0.
    // Callers can therefore use the result without a check of their own, even for an empty table.
    if (index >= 0 && index < static_cast<int>(table.size())) return table[static_cast<std::size_t>(index)];
    Log::Error(std::string("PlayerControl: ") + name + " has no entry " + std::to_string(index) +
               (table.empty() ? "; using 0" : "; using its last"));
    if (table.empty()) return T{};
    return index < 0 ? table.front() : table.back();
}

// The engine's smooth approach to a target (a critically damped spring), as cameras use it.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    // A paused frame changes neither the value nor the velocity, so the motion resumes where it
    // stopped.
    if (dt <= 0.0f) return current;
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float result = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0.0f) == (result > target)) {
        result = target;
        velocity = 0.0f;
    }
    return result;
}

void PlayEffect(const Ref<ParticleSystem>& effect) {
    if (ParticleSystem* p = effect.Get()) p->Play();
}

bool EffectPlaying(const std::vector<Ref<ParticleSystem>>& effects, std::size_t i) {
    return i < effects.size() && effects[i] && effects[i]->isPlaying();
}

}  // namespace

// Formats a popup's text, such as "+2.5". If FloatToChars reports an error, std::to_string stands
// in and gives six decimals.
std::string PlayerControl::PlusText(float value) {
    char buf[32];
    // The text is taken as the range from buf to end, so no terminating zero is needed.
    auto [end, ec] = FloatToChars(buf, buf + sizeof buf, value);
    std::string text(1, '+');  // appended, not "+" + ...: GCC 12 warns falsely on that form
    text += ec == std::errc() ? std::string(buf, end) : std::to_string(value);
    return text;
}

// The click source's mute flag is the first choice because it is the live state. The stored switch
// defaults to 1, so a player who never touched the setting hears sounds.
bool PlayerControl::SoundsMuted() {
    if (DontDestroy* audio = DontDestroy::Instance.Get())
        if (AudioSource* click = audio->_click.Get()) return click->mute;
    // No audio object (a bare test scene): the stored switch says the same thing.
    return Prefs::GetInt("sounds", 1) == 0;
}

// ---------------------------------------------------------------------------------------------
// Set-up

void PlayerControl::Awake() {
    cashAll();
}

// The order matters: the skin index is repaired before the trail material is looked up, the tables
// are copied before anything scores, and the mower joins the leaderboard before the level-up start
// at the end reports a score, since the board ignores unknown names.
void PlayerControl::cashAll() {
    RegisterInstance(this);
    // A stored skin past this model's table (a damaged store) falls back to the first skin before
    // the trail and the body take theirs.
    if (!SkinType.empty() && (Var::actSkin < 0 || Var::actSkin >= static_cast<int>(SkinType.size()))) {
        Log::Error("PlayerControl: the stored skin " + std::to_string(Var::actSkin.get()) + " is past the " +
                   std::to_string(SkinType.size()) + " skins of this mower; using skin 0");
        Var::actSkin = 0;
    }

    GameObject* root = gameObject();
    _transform = root;
    _camera = Camera::main();
    soundPlayer = GetComponent<AudioSource>();
    if (Camera* cam = _camera.Get())
        if (GameObject* onOff = cam->gameObject()->Find("OnOffMesh"))
            _onOffColl = onOff->GetComponent<CapsuleCollider>();
    // The model must be the first child. Its resting height is read here, before modelAnim starts
    // to move it, and is the base that every restart of the bobbing returns to.
    _model = root->child(0);
    if (GameObject* model = _model.Get()) modelBaseY_ = model->transform().localPosition().y;

    GameMain* main = GameMain::Instance.Get();
    if (main) {
        scoreAddCount = main->scoreAddCount;
        scoreAddEnemyCount = main->scoreAddEnemyCount;
        scoreLevelCount = main->scoreLevelCount;
        cameraField = main->cameraField;
        scaleNum = main->scaleNum;

        if (main->ePoints.empty()) {
            Log::Error("PlayerControl: no spawn point left for the player's mower");
        } else {
            // The spawn point and the trail share one index, so both are erased at that index to
            // keep the two lists in step. With four of each and a = 2, the old entry 3 becomes
            // entry 2 in both lists, and whoever picks next still gets a matching pair.
            const int a = Random::Range(0, static_cast<int>(main->ePoints.size()) - 1);
            const auto slot = static_cast<std::size_t>(a);
            if (GameObject* point = main->ePoints[slot].Get())
                root->transform().SetPosition(point->transform().position());
            main->ePoints.erase(main->ePoints.begin() + a);
            if (slot < main->trails.size()) {
                _trail = main->trails[slot];
                if (TrailRenderer* trail = _trail.Get()) {
                    _trTrail = trail->gameObject();
                    trail->material = TableAt(TrailType, Var::actSkin, "TrailType");
                    trail->startWidth = widthTrail;
                    const glm::vec3 at = root->transform().position();
                    // The trail is its own scene object and keeps its own height; only x and z
                    // follow the mower, here and in FixedUpdate.
                    trail->transform().SetPosition({at.x, trail->transform().position().y, at.z});
                    trail->Clear();  // no ribbon from where the trail stood to the spawn point
                }
                main->trails.erase(main->trails.begin() + a);
            } else {
                Log::Error("PlayerControl: spawn point " + std::to_string(a) + " has no trail");
            }
        }

        // These labels are found by path, so renaming or moving the objects under GameUI breaks
        // the link. A missing level label or slider is not logged; later updates just skip it.
        if (GameObject* ui = main->GameUI.Get()) {
            if (GameObject* name = ui->Find("PlayerProgressLVL/background/name"))
                namePlayer = name->GetComponent<Text>();
            if (GameObject* lvl = ui->Find("PlayerProgressLVL/background/lvl"))
                actLVL = lvl->GetComponent<Text>();
            if (GameObject* bar = ui->Find("PlayerProgressLVL/background/Slider"))
                progressLvL = bar->GetComponent<Slider>();
        }
        if (Text* label = namePlayer.Get()) {
            label->text = Var::playerName.get();
            if (!main->colorList.empty()) label->color = main->colorList[0];
        } else {
            Log::Error("PlayerControl: no name label at GameUI/PlayerProgressLVL/background/name");
        }

        if (GameObject* stick = FindWithTag("Controller")) {
            imgJoystick = stick->GetComponent<Image>();
            joystick = stick->GetComponent<Joystick>();
        } else {
            Log::Error("PlayerControl: no joystick tagged Controller");
        }

        RefreshProgress();
        if (LeaderBoard* board = LeaderBoard::Instance.Get())
            board->addPlayer(Var::playerName, main->colorList.empty() ? Color{} : main->colorList[0]);
    }

    if (!SoundsMuted())
        if (AudioSource* engine = soundPlayer.Get()) engine->Play();

    // Only a match consumes the level-up start; a preview in the menus leaves it for the match.
    if (main && Var::PlusLVL) {
        Var::PlusLVL = false;
        // The score is set to the current level's threshold, and scoreAdd(0) then adds the value
        // of entry 0. The level test is strict, so a threshold of 100 needs that extra point: 101
        // passes where 100 would not. The flag is cleared first, so the start is used once.
        _score = TableAt(scoreLevelCount, scoreLevel, "scoreLevelCount");
        scoreAdd(0);
    }
}

// Needs the model and resting height that cashAll stored. The bobbing is restarted on each enable,
// after the skin is applied.
void PlayerControl::OnEnable() {
    ApplySkin();
    modelAnim();
}

// Builds both pickups ahead of time so that a level-up during play only has to place them. A
// level-up triggered inside cashAll comes earlier than this; PlacePickup then finds nothing ready
// and instantiates a copy.
void PlayerControl::Start() {
    CutRegion.reserve(16);  // the regions a big mower touches at once: no growth mid-match
    // Only in a match: a menu's preview mower never levels up.
    if (const PrefabManager* prefabs = Var::MainPrefabs.get(); prefabs && GameMain::Instance.Get()) {
        readyExp_ = MakePickupAhead(prefabs->BoostExp);
        readySpeed_ = MakePickupAhead(prefabs->BoostSpeed);
        pickupColliders_.reserve(4);
    }
    modelAnim();
    StartCoroutine(CheckCut());
}

void PlayerControl::ApplySkin() {
    if (SkinType.empty()) return;
    const Material skin = TableAt(SkinType, Var::actSkin, "SkinType");
    for (const Ref<MeshRenderer>& part : RendererDetail)
        if (MeshRenderer* r = part.Get()) r->SetMaterial(skin);
}

// Safe to call repeatedly: the old tween is killed and the height reset before a new endless one
// starts. Without the reset, a tween killed halfway would leave its height as the new lower or
// upper turning point.
void PlayerControl::modelAnim() {
    GameObject* model = _model.Get();
    if (!model) return;
    Tweens::Kill(model);
    {
        glm::vec3 p = model->transform().localPosition();
        p.y = modelBaseY_;
        model->transform().SetLocalPosition(p);
    }
    Tween::LocalMoveY(model, modelBaseY_ + 0.02f, 0.01f).SetLoops(-1, LoopMode::Yoyo);
}

// ---------------------------------------------------------------------------------------------
// Cutting and scoring

Coroutine PlayerControl::CheckCut() {
    for (;;) {
        const glm::vec3 at = transform().position();
        if (enabled() && Input::touchCount() > 0 && glm::distance(at, oldPlace) > 1.0f) {
            // Every region of the list is cut; the pass scores when any of them counted it (at a
            // border each holds part of the circle, and the smaller part alone counts nothing).
            bool counted = false;
            // Cut stands on the left of the || so that it runs for each region; the other way
            // round, the first counted region would stop the rest from being cut.
            for (std::size_t i = 0; i < CutRegion.size(); ++i)
                if (RegionGenerator* region = CutRegion[i].Get())
                    counted = region->Cut(at, inputRadius, true) || counted;
            isUpScore = counted;
        }
        if (isUpScore) {
            // Cleared before scoring, so one successful pass is not scored again by the next.
            isUpScore = false;
            scoreAdd(0);
        }
        co_await WaitForSecondsRealtime{0.025f};
    }
}

// Entry 0 is what CheckCut scores for grass; other indexes choose a different spray effect. Gains
// of exactly 1 are counted in _scoreCounter so that they share a popup, while larger gains get one
// each.
void PlayerControl::scoreAdd(int objLevel) {
    const float v = TableAt(scoreAddCount, objLevel, "scoreAddCount");
    _score += static_cast<int>(v);  // truncated toward zero: a 2.5 gains 2
    if (v == 1.0f) ++_scoreCounter;
    // The group grows with the level: 10 single points at scoreLevel 0, 40 at scoreLevel 3. It is
    // worked out before scoreAddPlay can raise the level.
    const int n = scoreLevel * 10 + 10;
    if (_scoreCounter % n == 0 || v > 1.0f) StartCoroutine(waitScoreAddText(objLevel));
    scoreAddPlay();

    GameMain* main = GameMain::Instance.Get();
    if (objLevel != 0)
        PlayEffect(_grass.size() > 1 ? _grass[1] : Ref<ParticleSystem>());
    else if (main && main->NightTree)
        PlayEffect(_grass.size() > 2 ? _grass[2] : Ref<ParticleSystem>());
    else
        PlayEffect(_grass.empty() ? Ref<ParticleSystem>() : _grass[0]);
}

// The reward depends on the beaten bot's level, which is the index into scoreAddEnemyCount, and
// not on the player's own.
void PlayerControl::scoreAddEnemy(int scoreLevelEnemy) {
    _score += TableAt(scoreAddEnemyCount, scoreLevelEnemy, "scoreAddEnemyCount");
    StartCoroutine(waitScoreAddEnemyText(scoreLevelEnemy));
    scoreAddPlay();
}

// The common end of scoring. The bar is redrawn last because LevelUp changes the range it shows.
void PlayerControl::scoreAddPlay() {
    if (LeaderBoard* board = LeaderBoard::Instance.Get())
        board->addScore(Var::playerName, static_cast<float>(_score));
    const int last = static_cast<int>(scoreLevelCount.size()) - 1;
    // One level per call; at the top level there is nothing left to grow into.
    if (scoreLevel < last && TableAt(scoreLevelCount, scoreLevel, "scoreLevelCount") < _score) LevelUp();
    RefreshProgress();
}

// The bar shows progress within the current level only. With thresholds 100 and 250, a score of
// 130 at scoreLevel 1 gives a maximum of 150 and a value of 30.
void PlayerControl::RefreshProgress() {
    Slider* bar = progressLvL.Get();
    if (!bar || scoreLevelCount.empty()) return;
    if (scoreLevel <= 0) {
        bar->maxValue = static_cast<float>(TableAt(scoreLevelCount, 0, "scoreLevelCount"));
        bar->value = static_cast<float>(_score);
    } else {
        const int below = TableAt(scoreLevelCount, scoreLevel - 1, "scoreLevelCount");
        bar->maxValue = static_cast<float>(TableAt(scoreLevelCount, scoreLevel, "scoreLevelCount") - below);
        bar->value = static_cast<float>(_score - below);
    }
}

// Takes a popup from the pool and writes to whichever text component it has, UI text first.
// Returns null without a pool or a free popup; the caller must hand the popup back through
// ReturnScorePopup.
GameObject* PlayerControl::TakeScorePopup(const std::string& text) {
    ContentPool* pool = ContentPool::Instance.Get();
    GameMain* main = GameMain::Instance.Get();
    GameObject* popup = pool ? pool->GetScoreAddObj(main ? main->GameUI.Get() : nullptr) : nullptr;
    if (!popup) return nullptr;
    if (Text* label = popup->GetComponentInChildren<Text>(true))
        label->text = text;
    else if (TextMesh* mesh = popup->GetComponentInChildren<TextMesh>(true))
        mesh->text = text;
    return popup;
}

// The pool and the popup are both looked up afresh, because either may have gone during the
// caller's two-second wait.
void PlayerControl::ReturnScorePopup(const Ref<GameObject>& popup) {
    if (ContentPool* pool = ContentPool::Instance.Get())
        if (GameObject* obj = popup.Get()) pool->SetFreeScoreObj(obj);
}

Coroutine PlayerControl::waitScoreAddText(int objLevel) {
    // Grouped one-point scores show the group's size; anything else shows its own worth.
    const int n = scoreLevel * 10 + 10;
    const std::string text = _scoreCounter % n == 0
                                 ? PlusText(static_cast<float>(n))
                                 : PlusText(TableAt(scoreAddCount, objLevel, "scoreAddCount"));
    const Ref<GameObject> popup = TakeScorePopup(text);
    co_await WaitForSeconds{2.0f};
    ReturnScorePopup(popup);
}

Coroutine PlayerControl::waitScoreAddEnemyText(int scoreLevelEnemy) {
    const int worth = TableAt(scoreAddEnemyCount, scoreLevelEnemy, "scoreAddEnemyCount");
    const Ref<GameObject> popup = TakeScorePopup(PlusText(static_cast<float>(worth)));
    co_await WaitForSeconds{2.0f};
    ReturnScorePopup(popup);
}

// ---------------------------------------------------------------------------------------------
// Growth

void PlayerControl::LevelUp() {
    _cameraChangeDO = true;
    // A previous scale of 2 gives a cutting radius of (2 + 2) * 0.25 = 1.
    inputRadius = (TableAt(scaleNum, scoreLevel, "scaleNum") + 2.0f) * 0.25f;  // from the level before
    PlayEffect(_lvlUp);
    if (Joystick* stick = joystick.Get()) stick->moveSpeed += 0.15f;
    ++scoreLevel;
    // The label counts from 1 while scoreLevel counts from 0.
    if (Text* label = actLVL.Get()) label->text = std::to_string(scoreLevel + 1);
    const float s = TableAt(scaleNum, scoreLevel, "scaleNum");
    newScale = glm::vec3(s, s, s);
    if (GameObject* root = _transform.Get()) Tween::Scale(root, newScale, 0.6f);
    const int levels = static_cast<int>(scoreLevelCount.size());
    if (scoreLevel >= levels) scoreLevel = std::max(levels - 1, 0);

    if (CapsuleCollider* capsule = _onOffColl.Get()) {
        capsule->SetRadius(TableAt(radCollider, scoreLevel, "radCollider"));
        capsule->SetCenter({0.0f, TableAt(yCollider, scoreLevel, "yCollider"), 0.0f});
        capsule->SetHeight(static_cast<float>(TableAt(hCollider, scoreLevel, "hCollider")));
    }

    // The draws only happen when the level-2-or-more branch is reached, as the rule reads.
    const int games = Var::counterGame;
    static const TemplateRef kNoTemplate;  // an lvalue: the catalogue's template is not copied
    // In a first game the reward is certain at scoreLevel 1. Otherwise a draw from 1 to 7 must
    // fall below the level: at level 2 only a 1 passes, at level 3 a 1 or a 2. While _expOn is
    // set, neither the test nor its draw happens again.
    if (!_expOn &&
        ((scoreLevel == 1 && games == 0) || (scoreLevel >= 2 && Random::Range(1, 7) < scoreLevel))) {
        _expOn = true;
        PlacePickup(Var::MainPrefabs ? Var::MainPrefabs->BoostExp : kNoTemplate, "BoostExp", readyExp_);
    }
    // Draws start at 3, so levels 2 and 3 cannot pass by luck; level 4 passes on a 3. In a first
    // game level 3 is certain.
    if (!_speedOn &&
        ((scoreLevel == 3 && games == 0) || (scoreLevel >= 2 && Random::Range(3, 9) < scoreLevel))) {
        _speedOn = true;
        PlacePickup(Var::MainPrefabs ? Var::MainPrefabs->BoostSpeed : kNoTemplate, "BoostSpeed", readySpeed_);
    }

    if (TrailRenderer* trail = _trail.Get()) trail->startWidth += 0.5f;
}

// The copy is prepared while still active and then switched off, so it stays out of play until
// PlacePickup moves it. A null result is fine: PlacePickup then instantiates on the spot.
GameObject* PlayerControl::MakePickupAhead(const TemplateRef& pickup) {
    if (!pickup) return nullptr;  // reported when a level-up asks for it
    GameObject* go = Instantiate(pickup);
    if (!go) return nullptr;
    if (Boost* boost = go->GetComponent<Boost>()) boost->PrepareArrow();
    go->SetActive(false);
    return go;
}

void PlayerControl::PlacePickup(const TemplateRef& pickup, const char* what, Ref<GameObject>& ready) {
    const glm::vec3 at = transform().position();
    // Adding 3 to a draw between -2 and 2 puts the pickup 1 to 5 units ahead on both axes, never
    // on the mower itself unless the clamp pulls it back. At x = 78 a draw of 1 gives 82, which is
    // clamped to 80.
    const int d1 = Random::Range(-2, 2);
    const int d2 = Random::Range(-2, 2);
    const glm::vec3 place{std::clamp(at.x + static_cast<float>(d1) + 3.0f, 3.0f, 80.0f), 0.5f,
                          std::clamp(at.z + static_cast<float>(d2) + 3.0f, 3.0f, 70.0f)};
    if (!pickup) {
        Log::Error(std::string("PlayerControl: no ") + what + " template in the catalogue");
        return;
    }
    // glm takes w first, so this is the identity rotation.
    const glm::quat upright(1.0f, 0.0f, 0.0f, 0.0f);
    if (GameObject* go = ready.Get(); go && !go->PendingDestroy()) {
        // The reference is dropped because a prepared pickup can be placed once. Position,
        // rotation and serials are all set before SetActive, so the pickup enters play complete
        // and in its final place.
        ready = nullptr;
        go->transform().SetPosition(place);
        go->transform().SetRotation(upright);
        // Its colliders take their serials now, as a copy made here would: contacts keep their order.
        go->GetComponentsInChildren<Collider>(true, pickupColliders_);
        for (Component* c : pickupColliders_) static_cast<Collider*>(c)->TakeNewSerial();
        go->SetActive(true);
        return;
    }
    Instantiate(pickup, place, upright);
}

// Changes only _score and shows the popup. The leaderboard, the level test and the bar take the
// bonus in at the next scoreAddPlay.
void PlayerControl::AddBonusExp() {
    _score += TableAt(scoreAddEnemyCount, 2, "scoreAddEnemyCount");
    StartCoroutine(waitScoreAddEnemyText(2));
}

void PlayerControl::AddSpeedBoost() {
    StartCoroutine(speedBoost());
}

// The boost is added and later subtracted, rather than restoring a saved speed, so other changes
// made meanwhile survive. From 3.0 it goes to 3.4; a level-up makes it 3.55, and after five
// seconds 3.15 remains. Overlapping boosts add up for the same reason.
Coroutine PlayerControl::speedBoost() {
    if (Joystick* stick = joystick.Get()) stick->moveSpeed += 0.4f;
    co_await WaitForSecondsRealtime{5.0f};
    if (Joystick* stick = joystick.Get()) stick->moveSpeed -= 0.4f;
}

// ---------------------------------------------------------------------------------------------
// Frames, steps and contacts

void PlayerControl::Update() {
    if (!GameMain::Instance) return;
    if (_cameraChangeDO) {
        if (Camera* cam = _camera.Get()) {
            // The target is read again each frame, so a second level-up during the change simply
            // redirects it, with the velocity carried on.
            const float target = TableAt(cameraField, scoreLevel, "cameraField");
            cam->fieldOfView = SmoothDamp(cam->fieldOfView, target, veclity, 1.0f, Time::deltaTime());
            // The approach slows down near its target, so the change counts as done within 0.1
            // instead of waiting for equality.
            if (std::abs(cam->fieldOfView - target) < 0.1f) _cameraChangeDO = false;
        } else {
            _cameraChangeDO = false;
        }
    }
    EngineSound();
}

// Outside a running match the current clip is left alone, except that muting stops it. During the
// match the clip follows the grass effects and the pitch follows the joystick.
void PlayerControl::EngineSound() {
    GameMain* main = GameMain::Instance.Get();
    AudioSource* engine = soundPlayer.Get();
    if (!main || !engine) return;
    const bool muted = SoundsMuted();
    if (!GameMain::MatchRunning()) {
        if (muted) engine->Stop();
        return;
    }
    if (muted) return;
    // The night grass spray does not count as cutting.
    const bool cutting = EffectPlaying(_grass, 0) || EffectPlaying(_grass, 1);
    const std::size_t want = cutting ? 1 : 0;
    if (want >= main->carSound.size()) return;
    const std::string& clip = main->carSound[want];
    // Switched only when the clip differs; calling Play on each frame would keep restarting the
    // sound.
    if (engine->clip != clip) {
        engine->SetClip(clip);
        engine->Play();
    }
    // The engine revs with the mower's speed: idle pitch at rest, up a fifth or so at full stick.
    if (Joystick* stick = joystick.Get()) {
        // The floor avoids a division by zero. Pitch runs from 0.82 at rest through 1.0 at half
        // speed to 1.18 at full, and the 1.2 clamp caps it at about 1.25.
        const float top = std::max(stick->moveSpeed, 1e-3f);
        const float pitch = 0.82f + 0.36f * std::clamp(stick->Speed() / top, 0.0f, 1.2f);
        // Changes too small to matter are skipped, which spares a call per frame at steady speed.
        if (std::abs(engine->pitch - pitch) > 0.005f) engine->SetPitch(pitch);
    }
}

// Pins the mower to the ground plane on each physics step and carries the separate trail object
// along at its own height.
void PlayerControl::FixedUpdate() {
    if (!GameMain::Instance) return;
    Transform& t = transform();
    const glm::vec3 at = t.position();
    newPos = {at.x, 0.0f, at.z};
    t.SetPosition(newPos);
    if (TrailRenderer* trail = _trail.Get()) {
        newTrail = {at.x, trail->transform().position().y, at.z};
        trail->transform().SetPosition(newTrail);
    }
}

void PlayerControl::OnTriggerEnter(Collider* other) {
    if (!GameMain::MatchRunning() || !other || !other->CompareTag("enemy")) return;
    Enemy* bot = objScore::MowerOf<Enemy>(other);
    if (!bot) return;
    // The callback holds a Ref instead of the raw pointer, so it does nothing if the bot is gone
    // by the time it is called.
    Ref<Enemy> ref = bot;
    ContactEnemy(bot->gameObject(), bot->scoreLevel, bot->enemyName, [ref] {
        if (Enemy* e = ref.Get()) e->DeadEnemy();
    });
}

// The higher level wins and equal levels pass without effect. The bot's own removal is left to the
// deadEnemy callback, so this method needs only its object, level and name.
void PlayerControl::ContactEnemy(GameObject* bot, int botLevel, const std::string& botName,
                                 const std::function<void()>& deadEnemy) {
    if (!GameMain::MatchRunning() || !bot) return;
    GameMain* main = GameMain::Instance.Get();
    if (botLevel < scoreLevel) {
        main->PlaySound(2);
        main->AddKill();
        scoreAddEnemy(botLevel);
        if (ParticleSystem* boom = _boom.Get()) {
            // The bot's position is read before deadEnemy runs, while the bot is still in place.
            const glm::vec3 at = bot->transform().position();
            boom->transform().SetPosition({at.x, boom->transform().position().y, at.z});
            boom->Play();
        }
        if (deadEnemy) deadEnemy();
    } else if (botLevel > scoreLevel) {
        // Defeat runs in a fixed order: the skull copies the mower's position and scale, the mower
        // is hidden, and the killer's name is stored before gameOver so that it is already set
        // when the match ends.
        if (GameObject* model = _model.Get()) Tweens::Kill(model);
        // The skull stands where the mower was, as big as it was.
        if (ContentPool* pool = ContentPool::Instance.Get())
            if (GameObject* skull = pool->GetSkullAddObj(gameObject())) {
                skull->transform().SetPosition(transform().position());
                skull->transform().SetLocalScale(transform().localScale());
            }
        gameObject()->SetActive(false);
        Var::KillerName = botName;
        main->gameOver();
        SetEnabled(false);
    }
}

}  // namespace mower
