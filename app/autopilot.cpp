// The simulator's player: reads the match, points the joystick. See app/autopilot.h.
#include "app/autopilot.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/input/input_feed.h"
#include "engine/core/world.h"
#include "match/Enemy.h"
#include "match/GameMain.h"
#include "match/PlayerControl.h"
#include "match/objScore.h"
#include "platform/gameobject.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/screen.h"

namespace mower {

namespace {

constexpr int kFinger = 0;
// Points a second from driving through uncut grass (about one point per 0.025 s cut pass).
constexpr float kMowRate = 40.0f;
// Seconds a target takes to pay once reached (so a near one is not worth infinitely much).
constexpr float kCollectTime = 0.5f;
constexpr float kPickupPoints = 60.0f;
constexpr int kDirections = 16;
constexpr int kRaySteps = 8;  // samples one world unit apart along each direction
// Below this share of kMowRate round the mower, a trip to thicker grass is considered.
constexpr float kThinGrass = 0.3f;
// Within kStuckFrames the mower should have moved kStuckDistance, or it counts as stuck.
constexpr int kStuckFrames = 60;
constexpr float kStuckDistance = 1.5f;
constexpr int kEscapeFrames = 30;

glm::vec2 XZ(const glm::vec3& v) {
    return {v.x, v.z};
}

glm::vec2 Unit(const glm::vec2& v, const glm::vec2& fallback) {
    const float len = glm::length(v);
    return len > 1e-4f ? v / len : fallback;
}

glm::vec2 Rotate(const glm::vec2& v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

template <class T>
T At(const std::vector<T>& table, int index, T fallback) {
    if (table.empty()) return fallback;
    return table[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(table.size()) - 1))];
}

glm::vec2 ScreenCentre() {
    return {Screen::width() * 0.5f, Screen::height() * 0.5f};
}

}  // namespace

Autopilot::Autopilot(std::uint64_t seed) : rng_(seed ^ 0x5bd1e9955bd1e995ULL) {}

float Autopilot::NextUnit() {
    // SplitMix64.
    std::uint64_t z = (rng_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) / static_cast<float>(1ULL << 24);
}

bool Autopilot::MatchRunning(glm::vec2& me, int& level) const {
    PlayerControl* player = PlayerControl::Instance.Get();
    if (!GameMain::MatchRunning() || !player || !player->enabled()) return false;
    if (!player->gameObject()->activeInHierarchy()) return false;
    me = XZ(player->transform().position());
    level = player->scoreLevel;
    return true;
}

void Autopilot::Step() {
    ++frame_;
    glm::vec2 me;
    int level = 0;
    if (!MatchRunning(me, level)) {
        if (down_) Release();
        TapPastTutorial();
        return;
    }
    if (!surveyed_) {
        surveyed_ = true;
        if (!grass_.Survey())
            Log::Error("autopilot: no grass regions in the match; steering by the rest alone");
    }
    bool first = false;
    if (!down_) {
        InputFeed::FingerDown(kFinger, ScreenCentre());
        down_ = true;
        first = true;
        lastCheck_ = me;
        lastCheckFrame_ = frame_;
    }
    if (first || frame_ % kReadFrames == 0) grass_.Read(me);
    if (!first && frame_ % kDecideFrames != 0) return;
    ReadBots(level);
    heading_ = Decide(me, level);
    InputFeed::Steer(heading_);
}

void Autopilot::TapPastTutorial() {
    // A fresh profile's first match waits on the tutorial card for a tap; tap it as a player
    // would, finger down one frame and up the next, through the normal hit test.
    if (tapping_) {
        InputFeed::FingerUp(kFinger, ScreenCentre());
        tapping_ = false;
        return;
    }
    GameObject* card = FindByPath("StartUI/Tutorial");
    if (!card || !card->activeInHierarchy() || frame_ % 30 != 0) return;
    InputFeed::FingerDown(kFinger, ScreenCentre());
    tapping_ = true;
}

void Autopilot::KeepObjectList() {
    World& world = World::Get();
    if (objectsStamp_ == world.structureStamp()) return;
    objectsStamp_ = world.structureStamp();
    objects_.clear();
    for (GameObject* go : world.AllObjects())
        if (objScore* score = go->GetComponent<objScore>()) objects_.push_back({go, score});
}

void Autopilot::Release() {
    if (down_) InputFeed::FingerUp(kFinger, ScreenCentre());
    InputFeed::Steer({0.0f, 0.0f});
    down_ = false;
}

void Autopilot::ReadBots(int level) {
    bots_.clear();
    GameMain* main = GameMain::Instance.Get();
    if (!main) return;
    const float dt = kDecideFrames / 60.0f;
    botLast_.resize(main->Enemy.size(), glm::vec2(0.0f));
    botSeen_.resize(main->Enemy.size(), false);
    for (std::size_t i = 0; i < main->Enemy.size(); ++i) {
        Enemy* bot = main->Enemy[i].Get();
        if (!bot || !bot->enabled() || !bot->gameObject()->activeInHierarchy()) continue;
        Bot b;
        b.pos = XZ(bot->transform().position());
        b.vel = botSeen_[i] ? (b.pos - botLast_[i]) / dt : glm::vec2(0.0f);
        if (glm::length(b.vel) > 20.0f) b.vel = glm::vec2(0.0f);  // a jump (a respawn), not a speed
        botLast_[i] = b.pos;
        botSeen_[i] = true;
        b.level = bot->scoreLevel;
        b.harmful = bot->scoreLevel > level && !bot->isUpScoreKill;
        b.prey = bot->scoreLevel < level;
        bots_.push_back(b);
    }
}

bool Autopilot::NearThreat(const glm::vec2& point, float radius) const {
    for (const Bot& b : bots_)
        if (b.harmful && glm::distance(b.pos, point) < radius) return true;
    return false;
}

float Autopilot::Heading(const glm::vec2& me, const glm::vec2& point) const {
    // Turning round costs time; what lies ahead is worth more.
    return 1.0f + 0.5f * glm::dot(Unit(point - me, heading_), heading_);
}

glm::vec2 Autopilot::EdgePush(const glm::vec2& me) const {
    if (grass_.empty()) return glm::vec2(0.0f);
    auto side = [](float gap) {
        return gap < kEdgeMargin ? 2.0f * (1.0f - std::max(gap, 0.0f) / kEdgeMargin) : 0.0f;
    };
    const glm::vec2 lo = grass_.fieldMin(), hi = grass_.fieldMax();
    return {side(me.x - lo.x) - side(hi.x - me.x), side(me.y - lo.y) - side(hi.y - me.y)};
}

glm::vec2 Autopilot::Decide(const glm::vec2& me, int level) {
    PlayerControl* player = PlayerControl::Instance.Get();
    GameMain* main = GameMain::Instance.Get();
    Joystick* stick = player->joystick.Get();
    const float speed = stick ? std::max(stick->moveSpeed, 1.0f) : 6.0f;

    // Stuck against something solid: turn well away for a moment.
    if (frame_ - lastCheckFrame_ >= static_cast<std::uint64_t>(kStuckFrames)) {
        if (glm::distance(me, lastCheck_) < kStuckDistance && escapeFrames_ <= 0) {
            const float turn = (NextUnit() < 0.5f ? -1.0f : 1.0f) * (1.6f + NextUnit());
            escape_ = Unit(Rotate(heading_, turn) + EdgePush(me), -heading_);
            escapeFrames_ = kEscapeFrames;
        }
        lastCheck_ = me;
        lastCheckFrame_ = frame_;
    }
    if (escapeFrames_ > 0) {
        escapeFrames_ -= kDecideFrames;
        return escape_;
    }

    // Bigger bots close by: get away, the closer the harder.
    glm::vec2 away(0.0f);
    float danger = 0.0f;
    for (const Bot& b : bots_) {
        if (!b.harmful) continue;
        const glm::vec2 soon = b.pos + b.vel * 0.3f;
        const float d = glm::distance(me, soon);
        if (d >= kDangerRadius) continue;
        float w = (kDangerRadius - d) / kDangerRadius;
        w *= w;
        away += Unit(me - soon, -heading_) * w;
        danger = std::max(danger, w);
    }

    // Mowing: the direction that runs longest through uncut grass.
    float best = 0.0f;
    glm::vec2 toward = heading_;
    for (int i = 0; i < kDirections; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / kDirections;
        const glm::vec2 u(std::cos(angle), std::sin(angle));
        float sum = 0.0f, weights = 0.0f, w = 1.0f;
        for (int k = 1; k <= kRaySteps; ++k) {
            w *= 0.85f;  // near grass is surer than far grass
            sum += w * grass_.TallAt(me + u * static_cast<float>(k));
            weights += w;
        }
        float rate = kMowRate * sum / weights * (0.75f + 0.25f * glm::dot(u, heading_));
        if (NearThreat(me + u * 4.0f, 7.0f)) rate *= 0.15f;
        if (rate > best) {
            best = rate;
            toward = u;
        }
    }

    // Anything else wins when it pays more per second, the trip counted.
    auto offer = [&](const glm::vec2& point, float points, float threatRadius) {
        const float eta = glm::distance(me, point) / speed;
        float value = points / (eta + kCollectTime) * Heading(me, point);
        if (NearThreat(point, threatRadius)) value *= 0.15f;
        if (value > best) {
            best = value;
            toward = Unit(point - me, heading_);
        }
    };
    if (best < kMowRate * kThinGrass) {
        // Little left round here: the thickest patch still standing, near ones first.
        const auto buckets = static_cast<std::size_t>(grass_.width() * grass_.height());
        for (std::size_t b = 0; b < buckets; ++b) {
            if (grass_.patch(b) < 0.2f || grass_.tall(b) <= 0.0f) continue;
            const glm::vec2 target = grass_.centroid(b);
            offer(target, kMowRate * grass_.patch(b), 8.0f);  // a second of mowing there
        }
    }
    for (const Bot& b : bots_) {
        if (!b.prey) continue;
        const float d = glm::distance(me, b.pos);
        if (d >= kHuntRadius) continue;
        const glm::vec2 aim = b.pos + b.vel * std::min(d / speed, 1.0f);
        // A chase is never a straight line: count the prize at two thirds.
        offer(aim, static_cast<float>(At(main->scoreAddEnemyCount, b.level, 30)) / 1.5f, 6.0f);
    }
    KeepObjectList();
    for (const Target& t : objects_) {
        // What the search for "obj" would skip (an eaten object is re-tagged).
        if (!t.go->activeInHierarchy() || t.go->PendingDestroy() || !t.go->CompareTag("obj")) continue;
        objScore* obj = t.score;
        if (!obj || obj->type == objScore::TypeObj::Grass || obj->objLevel > level) continue;
        const float points = At(main->scoreAddCount, obj->objLevel, 1.0f);
        // An offer pays at most points / kCollectTime * 1.5 (the best heading): one that cannot
        // beat the best so far is not worth finding the object for.
        if (!(points * (1.5f / kCollectTime + 0.01f) > best)) continue;
        offer(XZ(t.go->transform().position()), points, 7.0f);
    }
    for (GameObject* root : World::Get().Roots()) {
        if (!root->activeInHierarchy() || root->PendingDestroy()) continue;
        if (StartsWith(root->name(), "BoostExp") || StartsWith(root->name(), "BoostSpeed"))
            offer(XZ(root->transform().position()), kPickupPoints, 7.0f);
    }

    glm::vec2 dir = toward * (1.0f - std::min(danger, 0.8f)) + away * 2.5f;
    if (danger > 0.3f) {
        // Running straight away lets a hunter follow; break sideways, on the side of the goal.
        glm::vec2 side(-away.y, away.x);
        if (glm::dot(side, toward) < 0.0f) side = -side;
        dir += Unit(side, glm::vec2(0.0f)) * danger;
    }
    dir += EdgePush(me);
    return Unit(dir, Unit(glm::vec2(-heading_.y, heading_.x), glm::vec2(0.0f, 1.0f)));
}

}  // namespace mower
