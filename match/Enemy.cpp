// The bot mower: set-up, the cut routine, steering and hunting on the fixed step, scoring and
// growth, the contact rules and elimination.
#include "match/Enemy.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "field/RegionGenerator.h"
#include "match/ContentPool.h"
#include "match/GameMain.h"
#include "match/HelpArrow.h"
#include "match/LeaderBoard.h"
#include "match/PlayerControl.h"
#include "match/ReadableColor.h"
#include "match/objScore.h"
#include "platform/gameobject.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "progression/Var.h"

namespace mower {

MOWER_REGISTER(Enemy)

void Enemy::Reflect(TypeBuilder<Enemy>& t) {
    t.Field(MOWER_MEMBER(scoreLevel))
        .Field(MOWER_MEMBER(enemyName))
        .Field(MOWER_MEMBER(enemyColor))
        .Field(MOWER_MEMBER(speed))
        .Field(MOWER_MEMBER(enemySkin))
        .Field(MOWER_MEMBER(enemyTrail))
        .Field(MOWER_MEMBER(scoreLevelCount))
        .Field(MOWER_MEMBER(coeff))
        .Field(MOWER_MEMBER(score))
        .Field(MOWER_MEMBER(speedTemp))
        .Field(MOWER_MEMBER(scaleNum))
        .Field(MOWER_MEMBER(scoreAddCount))
        .Field(MOWER_MEMBER(eatPlayerDO))
        .Field(MOWER_MEMBER(standByDO))
        .Field(MOWER_MEMBER(goArrow))
        .Field(MOWER_MEMBER(objToGet))
        .Field(MOWER_MEMBER(_trPlayer))
        .Field(MOWER_MEMBER(_transform))
        .Field(MOWER_MEMBER(_model))
        .Field(MOWER_MEMBER(_trTrail))
        .Field(MOWER_MEMBER(_trail))
        .Field(MOWER_MEMBER(txtMesh))
        .Field(MOWER_MEMBER(widthTrail))
        .Field(MOWER_MEMBER(CutRegion))
        .Field(MOWER_MEMBER(inputRadius))
        .Field(MOWER_MEMBER(pos))
        .Field(MOWER_MEMBER(newTrail))
        .Field(MOWER_MEMBER(newScale))
        .Field(MOWER_MEMBER(CanCut))
        .Field(MOWER_MEMBER(isUpScore))
        .Field(MOWER_MEMBER(isUpScoreKill))
        .Method("LevelUp", &Enemy::LevelUp)
        .Method("DeadEnemy", &Enemy::DeadEnemy)
        .Method("scoreAdd", static_cast<void (Enemy::*)(int)>(&Enemy::scoreAdd));
}

namespace {

// The entry of a table; a short table gives its last entry (0 when empty) and a log line, since
// reading past the end would be a crash, not a game rule.
template <class T>
T TableAt(const std::vector<T>& table, int index, const char* name) {
    if (index >= 0 && index < static_cast<int>(table.size())) return table[static_cast<std::size_t>(index)];
    Log::Error(std::string("Enemy: ") + name + " has no entry " + std::to_string(index) +
               (table.empty() ? "; using 0" : "; using its last"));
    if (table.empty()) return T{};
    return index < 0 ? table.front() : table.back();
}

template <class T>
T* InSelfOrParents(GameObject* go) {
    for (; go; go = go->parent())
        if (T* found = go->GetComponent<T>()) return found;
    return nullptr;
}

}  // namespace

float Enemy::Difficulty(float coeffABtest, int counterGame) {
    if (coeffABtest != 1.0f) return 1.5f;  // hard mode
    if (counterGame >= 7) return std::clamp(0.7f + 0.3f * static_cast<float>(counterGame - 6), 0.7f, 1.0f);
    return 0.7f;
}

// ---------------------------------------------------------------------------------------------
// Set-up

void Enemy::Start() {
    // Room for the regions and colliders a big mower touches at once, so contacts mid-match
    // do not grow these lists.
    CutRegion.reserve(16);
    touching_.reserve(16);
    scratch_.reserve(8);
    CashAll();
    coeff = Difficulty(Var::coeffABtest, Var::counterGame);
    MakeName();
    MakeArrow();
    StartCoroutine(CheckCut());
}

void Enemy::CashAll() {
    GameObject* root = gameObject();
    GameMain* main = GameMain::Instance.Get();
    _transform = root;
    if (!main) {
        // A bot on show outside a match: only its own parts.
        _model = root->child(0);
        speedTemp = speed;
        return;
    }

    const int points = static_cast<int>(main->ePoints.size());
    const int colours = static_cast<int>(main->colorList.size());
    const int a = points > 0 ? Random::Range(0, points - 1) : -1;
    const int b = colours > 1 ? Random::Range(1, colours - 1) : -1;

    if (a >= 0) {
        if (GameObject* point = main->ePoints[static_cast<std::size_t>(a)].Get())
            root->transform().SetPosition(point->transform().position());
    } else {
        Log::Error("Enemy: no spawn point left for a bot");
    }
    root->transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

    if (PlayerControl* player = PlayerControl::Instance.Get())
        _trPlayer = player->gameObject();
    else
        _trPlayer = FindWithTag("Player");
    _model = root->child(0);
    scoreAddCount = main->scoreAddCount;
    scoreLevelCount = main->scoreLevelCount;
    scaleNum = main->scaleNum;

    if (b >= 0) {
        enemyColor = main->colorList[static_cast<std::size_t>(b)];
    } else {
        Log::Error("Enemy: no bot colour left in the controller's colour list");
    }
    enemyName = CreateName();

    const int f = enemySkin.empty() ? -1 : Random::Range(0, static_cast<int>(enemySkin.size()) - 1);
    for (TextMesh* label : root->GetComponentsInChildren<TextMesh>(true))
        if (label->gameObject()->name() == "nameText") txtMesh = label;
    if (f >= 0)
        for (MeshRenderer* part : root->GetComponentsInChildren<MeshRenderer>(true))
            // The skin paints the body; the shadow and headlight patches under it keep their look.
            if (part->gameObject()->name() != "nameText" && !part->material().decal)
                part->SetMaterial(enemySkin[static_cast<std::size_t>(f)]);

    // No two mowers share a colour or a point.
    if (b >= 0) main->colorList.erase(main->colorList.begin() + b);
    if (a >= 0) main->ePoints.erase(main->ePoints.begin() + a);

    if (a >= 0 && a < static_cast<int>(main->trails.size())) {
        const auto slot = static_cast<std::size_t>(a);
        _trail = main->trails[slot];
        if (TrailRenderer* trail = _trail.Get()) {
            _trTrail = trail->gameObject();
            if (f >= 0) trail->material = TableAt(enemyTrail, f, "enemyTrail");
            trail->startWidth = widthTrail;
            FollowTrail();
            trail->Clear();  // no ribbon from where the trail stood to the spawn point
        }
        main->trails.erase(main->trails.begin() + a);
    } else if (a >= 0) {
        Log::Error("Enemy: spawn point " + std::to_string(a) + " has no trail");
    }

    speedTemp = speed;
}

std::vector<std::string> Enemy::TakenNames() const {
    std::vector<std::string> taken;
    if (LeaderBoard* board = LeaderBoard::Instance.Get())
        for (const auto& entry : board->Leaderboard) taken.push_back(entry.first);
    // Without a board the player's and the other bots' names still count as taken.
    if (PlayerControl::Instance) taken.push_back(Var::playerName.get());
    for (GameObject* go : FindGameObjectsWithTag("enemy"))
        if (Enemy* bot = go->GetComponent<Enemy>(); bot && bot != this && !bot->enemyName.empty())
            taken.push_back(bot->enemyName);
    return taken;
}

std::string Enemy::CreateName() {
    const std::vector<std::string> taken = TakenNames();
    auto free = [&taken](const std::string& n) {
        return std::find(taken.begin(), taken.end(), n) == taken.end();
    };
    GameMain* main = GameMain::Instance.Get();
    const std::vector<std::string>* table = main ? &main->enemyName : nullptr;
    if (!table || std::none_of(table->begin(), table->end(), free)) {
        // The draw below would go on for ever; a numbered name keeps the board's keys apart.
        Log::Error("Enemy: no free nickname left in the controller's table");
        for (int n = 1;; ++n)
            if (std::string name = "Bot_" + std::to_string(n); free(name)) return name;
    }
    for (;;) {
        const int i = Random::Range(0, static_cast<int>(table->size()) - 1);
        const std::string& name = (*table)[static_cast<std::size_t>(i)];
        if (free(name)) return name;
    }
}

void Enemy::MakeName() {
    if (TextMesh* label = txtMesh.Get()) {
        label->text = enemyName;
        label->color = enemyColor;
        // The rim sets the name off the field; a dark name gets a light rim.
        if (label->outlineColor.a > 0)
            label->outlineColor =
                RimFor(enemyColor, label->outlineColor, Color{0.92f, 0.92f, 0.92f, label->outlineColor.a});
    }
    if (LeaderBoard* board = LeaderBoard::Instance.Get()) board->addPlayer(enemyName, enemyColor);
}

void Enemy::MakeArrow() {
    GameMain* main = GameMain::Instance.Get();
    GameObject* ui = main ? main->GameUI.Get() : nullptr;
    GameObject* arrows = ui ? ui->Find("Arrows") : nullptr;
    if (!arrows) {
        if (main) Log::Error("Enemy: no GameUI/Arrows for the bot's arrow");
        return;
    }
    const TemplateRef arrow = Resources::LoadTemplate(std::string(Var::kProject) + "/Prefabs/arrow");
    if (!arrow) return;  // the loader has said which file is missing
    GameObject* copy = Instantiate(arrow, arrows);
    if (!copy) return;
    goArrow = copy->GetComponent<HelpArrow>();
    HelpArrow* help = goArrow.Get();
    if (!help) {
        Log::Error("Enemy: the arrow template has no HelpArrow");
        return;
    }
    help->target = gameObject();
    if (Image* img = help->imgArrow.Get()) img->color = enemyColor;
}

// ---------------------------------------------------------------------------------------------
// Cutting and scoring

Coroutine Enemy::CheckCut() {
    for (;;) {
        std::erase_if(CutRegion, [](const Ref<RegionGenerator>& r) { return !r; });
        if (enabled() && !CutRegion.empty()) {
            const glm::vec3 at = transform().position();
            // Every region of the list is cut; the pass scores when any of them counted it, as
            // for the player. The flag is left as it is.
            bool counted = false;
            for (std::size_t i = 0; i < CutRegion.size(); ++i)
                if (RegionGenerator* region = CutRegion[i].Get())
                    counted = region->Cut(at, inputRadius, CanCut) || counted;
            isUpScore = counted;
            if (isUpScore) scoreAdd(0);
        }
        co_await WaitForSecondsRealtime{0.075f};
    }
}

void Enemy::scoreAdd(int objLevel) {
    LeaderBoard* board = LeaderBoard::Instance.Get();
    if (board) board->addScore(enemyName, score);  // the board shows the score from before
    score += TableAt(scoreAddCount, objLevel, "scoreAddCount") * coeff;
    // Catch-up: a bot far behind the leader gets a push, harder in hard mode.
    if (board && static_cast<float>(board->ScoreLeader()) - score > 50.0f)
        for (int i = 0; static_cast<float>(i) < Var::coeffABtest; ++i) score += 1.0f;
    if (score > static_cast<float>(TableAt(scoreLevelCount, scoreLevel, "scoreLevelCount"))) LevelUp();
    objToGet = nullptr;
}

void Enemy::LevelUp() {
    speed += 0.2f;
    inputRadius = (TableAt(scaleNum, scoreLevel, "scaleNum") + 2.0f) * 0.25f;  // from the level before
    ++scoreLevel;
    const int levels = static_cast<int>(scoreLevelCount.size());
    if (scoreLevel >= levels) scoreLevel = std::max(levels - 1, 0);
    const float s = TableAt(scaleNum, scoreLevel, "scaleNum");
    newScale = glm::vec3(s, s, s);
    if (GameObject* root = _transform.Get()) Tween::Scale(root, newScale, 0.6f);
    PlayerControl* player = PlayerControl::Instance.Get();
    eatPlayerDO = player && player->scoreLevel < scoreLevel;
    if (TrailRenderer* trail = _trail.Get()) trail->startWidth += 0.5f;
}

// ---------------------------------------------------------------------------------------------
// Steering and hunting

void Enemy::FixedUpdate() {
    GameMain* main = GameMain::Instance.Get();
    if (!main) return;
    // Not started, or ended by the clock or the last bot; after the player's end the bots roam on.
    if (!GameMain::MatchRunning() && Var::KillerName.empty()) return;
    if (main->textTime <= 0) return;

    if (!objToGet) {
        speedTemp = speed;
        objToGet = FindClosestEnemy();
    } else if (!standByDO) {
        Steer(objToGet.Get());
    }
    Hunt();
    FollowTrail();
}

void Enemy::Steer(GameObject* target) {
    Transform& t = transform();
    const glm::vec3 at = t.position();
    const glm::vec3 aim = target->transform().position();
    pos = glm::vec3(aim.x, 0.0f, aim.z);
    const float dt = Time::deltaTime();
    // Turns a share of the remaining angle each step: wide, smooth curves.
    glm::vec3 look = pos - at;
    look.y = 0.0f;
    if (glm::dot(look, look) > 1e-8f) {
        const glm::quat want = glm::quatLookAtLH(glm::normalize(look), glm::vec3(0.0f, 1.0f, 0.0f));
        t.SetRotation(glm::slerp(t.rotation(), want, std::clamp(dt, 0.0f, 1.0f)));
    }
    t.SetPosition(at + t.forward() * (speedTemp * dt));
    const float d = glm::distance(t.position(), aim);
    if (d < kSlowDistance) speedTemp = d * speed / kSlowDistance + 0.5f;
    // The player is dropped after every chased step; the hunt takes it again while it lasts.
    if (!target->CompareTag("obj")) objToGet = nullptr;
}

void Enemy::Hunt() {
    GameObject* player = _trPlayer.Get();
    if (!player || !player->activeInHierarchy() || !Var::KillerName.empty() || !eatPlayerDO) return;
    const float d = glm::distance(transform().position(), player->transform().position());
    if (objToGet.Get() != player) {
        if (d < kHuntDistance) {
            objToGet = player;
            StartCoroutine(waitStopEatPlayer());
        }
    } else {
        PlayerControl* control = player->GetComponent<PlayerControl>();
        if (d < kHuntDistance && control && control->scoreLevel >= scoreLevel) {
            eatPlayerDO = false;
            objToGet = nullptr;
        }
    }
}

GameObject* Enemy::FindClosestEnemy() {
    GameMain* main = GameMain::Instance.Get();
    if (!main) return nullptr;
    auto& gost = main->gost;
    // The draw below repeats until it lands on a live entry: there has to be one.
    if (std::none_of(gost.begin(), gost.end(), [](const Ref<GameObject>& g) { return static_cast<bool>(g); }))
        return nullptr;
    for (;;) {
        const int i = Random::Range(0, static_cast<int>(gost.size()) - 1);
        if (GameObject* obj = gost[static_cast<std::size_t>(i)].Get()) {
            obj->SetName("target");
            return obj;
        }
    }
}

Coroutine Enemy::waitSpeed() {
    co_await WaitForSeconds{0.1f};
    standByDO = false;
    speedTemp = speed;
}

Coroutine Enemy::waitStopEatPlayer() {
    co_await WaitForSeconds{static_cast<float>(Random::Range(10, 29))};
    objToGet = nullptr;
    eatPlayerDO = false;
}

void Enemy::FollowTrail() {
    TrailRenderer* trail = _trail.Get();
    if (!trail) return;
    const glm::vec3 at = transform().position();
    newTrail = glm::vec3(at.x, trail->transform().position().y, at.z);
    trail->transform().SetPosition(newTrail);
}

// ---------------------------------------------------------------------------------------------
// Contacts

void Enemy::OnTriggerEnter(Collider* other) {
    if (!other) return;
    auto it = std::find_if(touching_.begin(), touching_.end(),
                           [other](const auto& entry) { return entry.first.Get() == other; });
    if (it != touching_.end()) {
        ++it->second;  // the same pair heard through the other collider of this bot
        return;
    }
    std::erase_if(touching_, [](const auto& entry) { return !entry.first; });
    touching_.emplace_back(other, 1);

    if (other->CompareTag("obj")) {
        TouchObject(other->gameObject());
    } else if (other->CompareTag("enemy")) {
        if (Enemy* bot = objScore::MowerOf<Enemy>(other); bot && bot != this) TouchEnemy(bot);
    } else if (other->CompareTag("Player")) {
        TouchPlayer();
    }
}

void Enemy::OnTriggerExit(Collider* other) {
    auto it = std::find_if(touching_.begin(), touching_.end(),
                           [other](const auto& entry) { return entry.first.Get() == other; });
    if (it != touching_.end() && --it->second <= 0) touching_.erase(it);
}

void Enemy::TouchObject(GameObject* obj) {
    if (obj->name() == "target") {
        // Any object some bot once chose: pause a moment, then pick a new one.
        objToGet = nullptr;
        standByDO = true;
        StartCoroutine(waitSpeed());
        return;
    }
    objScore* item = InSelfOrParents<objScore>(obj);
    if (!item || item->objLevel > scoreLevel) return;
    const glm::vec3 at = obj->transform().position();
    if (glm::distance(transform().position(), glm::vec3(at.x, 0.0f, at.z)) < 1.0f) {
        // Ours to take: no more bumping into it, and no more aiming at it.
        if (BoxCollider* box = obj->GetComponent<BoxCollider>()) box->SetIsTrigger(true);
        obj->SetTag("Untagged");
    }
}

void Enemy::TouchEnemy(Enemy* other) {
    if (!GameMain::MatchRunning()) return;
    if (scoreLevel > other->scoreLevel && !isUpScoreKill && !other->dead_) {
        other->isUpScoreKill = true;
        other->DeadEnemy();
        score += 5.0f;  // reported and checked for a level-up at the next scoreAdd
    }
}

void Enemy::TouchPlayer() {
    if (!GameMain::MatchRunning()) return;
    PlayerControl* player = PlayerControl::Instance.Get();
    if (player && player->scoreLevel > scoreLevel && !isUpScoreKill) isUpScoreKill = true;
}

void Enemy::DeadEnemy() {
    if (dead_) return;  // one bot, one elimination: the counter must not drop twice
    dead_ = true;
    isUpScoreKill = true;
    if (HelpArrow* arrow = goArrow.Get()) arrow->target = nullptr;

    if (GameMain* main = GameMain::Instance.Get()) {
        main->CounterEnemy -= 1;
        if (main->CounterEnemy == 0) main->gameOver();
    }

    Transform& t = transform();
    if (ContentPool* pool = ContentPool::Instance.Get())
        if (GameObject* skull = pool->GetSkullAddObj(gameObject())) {
            skull->transform().SetPosition(t.position());
            skull->transform().SetLocalScale(t.localScale());
        }

    t.SetPosition(glm::vec3(0.0f));
    // Parked where nobody should meet it; with its colliders off nobody can eliminate it again.
    gameObject()->GetComponentsInChildren<Collider>(true, scratch_);
    for (Component* c : scratch_) static_cast<Collider*>(c)->SetEnabled(false);
    CutRegion.clear();
    SetEnabled(false);
}

}  // namespace mower
