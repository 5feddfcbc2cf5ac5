// The scoring objects, pickups and the match gift in the real match scene: the level ladder of the
// field's objects (too small a mower changes nothing; a big enough one scores, hears the kind's
// sound and sees the object turn away), buildings that only bots take, houses bursting into
// fences, cars jumping, spinning wheels and pickups, the two pickups for the player and for a
// bot, the gift, and the four village layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/run_mower.h"
#include "match/Boost.h"
#include "match/Car.h"
#include "match/Enemy.h"
#include "match/GameMain.h"
#include "match/GiftGame.h"
#include "match/HelpArrow.h"
#include "match/House.h"
#include "match/PlayerControl.h"
#include "match/Wheel.h"
#include "match/match_fixture.h"
#include "match/objScore.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "progression/Var.h"
#include "sdk/EventJournal.h"

namespace mower {
namespace {

// Path prefixes end in a slash and are joined to a template's name, as in kObj + "Bush_0"; kGift
// is a whole path and takes no suffix.
constexpr const char* kObj = "MowerArena/Prefabs/Objects/";
constexpr const char* kTrees = "MowerArena/Prefabs/Trees/";
constexpr const char* kGift = "MowerArena/Prefabs/Gift/GiftGame";

// A free spot of the meadow once the village is switched off.
const glm::vec3 kSpot{20.0f, 0.0f, 20.0f};

// Tests built on this fixture start a match, put a few objects on an emptied meadow and teleport
// mowers onto them. A touch is made by setting a position and running a few frames, so each test
// first places the mower clear of the object, then on it.
class ObjectsTest : public test::MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        // A fixed seed makes every random draw of a test repeat from run to run. Tests that need
        // several outcomes reseed for themselves before each load.
        Random::Seed(11);
        // The feed outlives a single test, so it is emptied here to keep earlier events out of
        // later counts.
        EventJournal::ClearFeed();
    }

    // The first match's scene with the bots out of play. `quiet` also switches the village off,
    // so that only what a test puts down can react; `running` clears the start flag as the
    // countdown would.
    PlayerControl* StartMatch(bool running = true, bool quiet = true) {
        // This has to be stored before LoadMatch, which reads the profile through Var::Load before
        // it loads the scene.
        Prefs::SetInt("tutorial", 1);
        // The match is loaded unstarted whatever `running` says. The start flag is cleared last,
        // so the frames run here pass before play begins and no bot or village object can score in
        // them.
        LoadMatch(false);
        Frame(2);
        // Some tests call StartMatch once per loop turn, after a world reset. Without this, index
        // 0 would still refer to a bot of the previous scene.
        bots_.clear();
        for (GameObject* go : FindGameObjectsWithTag("enemy")) {
            bots_.push_back(go->GetComponent<Enemy>());
            go->SetActive(false);
        }
        if (quiet)
            if (GameObject* village = FindByPath("Map_0/Objects")) village->SetActive(false);
        if (running) GameMain::Instance->gameOverDO = false;
        return PlayerControl::Instance.Get();
    }
    // One bot back in play, standing still at `at`.
    Enemy* Bot(glm::vec3 at, int level) {
        // It is the same bot on every call, so a second call moves it rather than adding another.
        // Its score is not reset, which is why the tests compare against a score read beforehand.
        // With no StartMatch before it, at() throws on the empty list.
        Enemy* e = bots_.at(0).Get();
        e->gameObject()->SetActive(true);
        e->scoreLevel = level;
        // Standing by with no target keeps the bot from steering off, so it is the test's
        // SetPosition that brings it into contact.
        e->standByDO = true;
        e->objToGet = nullptr;
        e->transform().SetPosition(at);
        return e;
    }
    static GameObject* Put(const std::string& tmpl, glm::vec3 at, float yaw = 0) {
        TemplateRef ref = Resources::LoadTemplate(tmpl);
        // ASSERT_* cannot be used in a function that returns a value, so a missing template is
        // reported here by its path and callers assert on the result where they depend on it.
        EXPECT_TRUE(ref) << tmpl;
        return Instantiate(ref, at, QuatFromEuler({0, yaw, 0}));
    }
    // The eating sound now playing on the controller's sources ("" for none).
    static std::string EatSound() {
        // The first playing source in the controller's order wins, so an older sound still running
        // could mask a new one. Tests call Hush() just before the touch they listen for.
        for (auto& s : GameMain::Instance->Sound)
            if (s && s->IsPlayingNow()) return s->clip;
        return "";
    }
    // The clip name is looked up in the controller's own table, so a test names a slot and not a
    // file. The number must be a valid index: -1 would wrap to a huge size_t and make at() throw.
    static std::string Track(int n) { return GameMain::Instance->eatSound.at(static_cast<std::size_t>(n)); }
    static void Hush() {
        for (auto& s : GameMain::Instance->Sound)
            if (s) s->Stop();
    }
    static float Yaw(GameObject* go) { return go->transform().eulerAngles().y; }
    // Points come from the controller's table by object level, so retuning the scores does not
    // break these tests.
    static int Points(int objLevel) {
        return static_cast<int>(GameMain::Instance->scoreAddCount.at(static_cast<std::size_t>(objLevel)));
    }
    // Looks the arrow up by its target, and returns null when no arrow points at the object.
    static HelpArrow* ArrowAt(GameObject* target) {
        for (HelpArrow* a : FindByPath("GameUI/Arrows")->GetComponentsInChildren<HelpArrow>(true))
            if (a->target.Get() == target) return a;
        return nullptr;
    }

    // Filled anew by StartMatch, which switches the bots off. The references are kept so that
    // Bot() can bring one back.
    std::vector<Ref<Enemy>> bots_;
};

// ---------------------------------------------------------------------------------------------
// The level ladder

struct LevelCase {
    // It becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::string tmpl;
    int objLevel;     // what the template says
    int playerLevel;  // the mower that touches it
    bool scores;
    int track;  // -1: no sound
};

class ObjectLevels : public ObjectsTest, public ::testing::WithParamInterface<LevelCase> {};

// Each case makes one touch and checks one of two outcomes. Either nothing changes even after a
// second, or the object pays its points at once, turns for half a second and is switched off.
TEST_P(ObjectLevels, ABigEnoughMowerScoresHearsItAndTurnsItAway) {
    const LevelCase c = GetParam();
    PlayerControl* p = StartMatch();
    ASSERT_NE(p, nullptr);
    GameObject* obj = Put(c.tmpl, kSpot);
    ASSERT_NE(obj, nullptr);
    objScore* item = obj->GetComponent<objScore>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->objLevel, c.objLevel) << "the growth ladder of the field";
    EXPECT_TRUE(obj->CompareTag("obj"));

    p->scoreLevel = c.playerLevel;
    p->transform().SetPosition(kSpot + glm::vec3(0, 0, -6));
    // The object is put down with yaw 0, so a heading of 90 gives it a turn that can be measured:
    // halfway its yaw must lie between the two.
    p->transform().SetEulerAngles({0, 90, 0});
    Frame(3);
    Hush();
    const int before = p->_score;
    p->transform().SetPosition(kSpot);
    Frame(3);

    if (!c.scores) {
        EXPECT_EQ(p->_score, before);
        EXPECT_EQ(EatSound(), "");
        // A second is twice the length of the turn, so a reaction that began late would show too.
        Seconds(1);
        EXPECT_TRUE(obj->activeSelf()) << "it stays";
        EXPECT_TRUE(obj->CompareTag("obj"));
        EXPECT_NEAR(Yaw(obj), 0.0f, 1e-3f);
        return;
    }
    EXPECT_EQ(p->_score, before + Points(c.objLevel));
    // The silent cases carry -1, which must not reach Track().
    EXPECT_EQ(EatSound(), c.track < 0 ? std::string() : Track(c.track));
    // It turns to the mower's heading over half a second, then it is gone for the match.
    Seconds(0.25f);
    EXPECT_TRUE(obj->activeSelf());
    EXPECT_GT(Yaw(obj), 5.0f);
    EXPECT_LT(Yaw(obj), 89.0f);
    // Counted from the touch, 3 + 15 + 21 frames have run by now, 0.65 s at 60 frames a second,
    // which is past the half-second turn. The check before it falls at 18 frames, 0.3 s, while the
    // object is still turning.
    Seconds(0.35f);
    EXPECT_FALSE(obj->activeSelf());
    EXPECT_FALSE(obj->CompareTag("obj")) << "no bot heads for it any more";
    // The mower has stood on the object through the whole turn, so a score given per frame of
    // contact would show here.
    EXPECT_EQ(p->_score, before + Points(c.objLevel)) << "scored once";
}

// The fence pair pins the limit: level 1 refuses a level 0 mower and accepts a level 1 mower, so
// an equal level is enough. The well shows that a much bigger mower scores as well. The shed and
// barn are touched at level 7, above their own 3 and 6, so it is their kind and not their size
// that refuses the player.
INSTANTIATE_TEST_SUITE_P(
    Field, ObjectLevels,
    ::testing::Values(LevelCase{"bush_at_0", std::string(kObj) + "Bush_0", 0, 0, true, 1},
                      LevelCase{"flowers_crunch_like_bushes", std::string(kObj) + "Flowers", 0, 0, true, 1},
                      LevelCase{"ranch_fence_too_big", std::string(kObj) + "Fence_1", 1, 0, false, -1},
                      LevelCase{"ranch_fence_at_1", std::string(kObj) + "Fence_1", 1, 1, true, 1},
                      LevelCase{"hay_goes_quietly", std::string(kObj) + "Hay", 1, 1, true, -1},
                      LevelCase{"tree_too_big", std::string(kTrees) + "Tree_0", 2, 1, false, -1},
                      LevelCase{"tree_at_2", std::string(kTrees) + "Tree_0", 2, 2, true, 4},
                      LevelCase{"pine_at_3", std::string(kTrees) + "Tree_2", 3, 3, true, 4},
                      LevelCase{"well_for_a_bigger_mower", std::string(kObj) + "Well", 2, 5, true, -1},
                      LevelCase{"shed_never_for_the_player", std::string(kObj) + "Shed", 3, 7, false, -1},
                      LevelCase{"barn_never_for_the_player", std::string(kObj) + "Barn", 6, 7, false, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Both objects are built by hand from a tag, a trigger collider and an objScore. They differ in
// kind alone, so the kind decides which of them reacts.
TEST_F(ObjectsTest, AGrassPatchGoesAtOnceAndANullObjectNeverReacts) {
    PlayerControl* p = StartMatch();
    GameObject* patch = CreateGameObject("patch");
    patch->SetTag("obj");
    patch->transform().SetPosition(kSpot);
    patch->AddComponent<CircleCollider>()->SetIsTrigger(true);
    patch->AddComponent<objScore>();  // kind Grass, level 0
    GameObject* stone = CreateGameObject("stone");
    stone->SetTag("obj");
    stone->transform().SetPosition(kSpot + glm::vec3(6, 0, 0));
    stone->AddComponent<CircleCollider>()->SetIsTrigger(true);
    stone->AddComponent<objScore>()->type = objScore::TypeObj::Null;
    Frame(2);
    Hush();
    const int before = p->_score;
    p->transform().SetPosition(kSpot);
    Frame(3);
    EXPECT_EQ(p->_score, before + Points(0));
    // Three frames are far less than the half-second turn, so the patch must have been switched
    // off without one.
    EXPECT_FALSE(patch->activeSelf()) << "no turn for a patch";
    EXPECT_EQ(EatSound(), "");
    p->transform().SetPosition(stone->transform().position());
    Frame(3);
    // The total still holds the patch's points and nothing more, so the stone added none.
    EXPECT_EQ(p->_score, before + Points(0));
    EXPECT_TRUE(stone->activeSelf());
}

TEST_F(ObjectsTest, NothingReactsBeforeTheStart) {
    PlayerControl* p = StartMatch(false);
    // Level 7 rules out size as the reason why nothing reacts; what is left is the start flag.
    p->scoreLevel = 7;
    std::vector<GameObject*> things{
        Put(std::string(kObj) + "Bush_0", kSpot),
        Put(std::string(kObj) + "House_0", kSpot + glm::vec3(8, 0, 0)),
        Put(std::string(kObj) + "Car_0", kSpot + glm::vec3(16, 0, 0)),
        Instantiate(Var::MainPrefabs->BoostSpeed, kSpot + glm::vec3(24, 0.5f, 0), glm::quat(1, 0, 0, 0))};
    const float speed = p->joystick->moveSpeed;
    for (GameObject* t : things) {
        p->transform().SetPosition(t->transform().position());
        Frame(3);
    }
    // The wait is longer than an object's half-second turn and a pickup's one-second flight, so an
    // effect that was merely delayed would be caught.
    Seconds(1.5f);
    EXPECT_EQ(p->_score, 0);
    EXPECT_EQ(p->joystick->moveSpeed, speed);
    for (GameObject* t : things) EXPECT_TRUE(t->activeSelf()) << t->name();
    // The indices follow the order of the list above: house, car, pickup. These three can react
    // while still active, so their colliders and access flag are checked as well.
    EXPECT_TRUE(things[1]->GetComponent<House>()->coll->enabled());
    EXPECT_TRUE(things[2]->GetComponent<Car>()->coll->enabled());
    EXPECT_TRUE(things[3]->GetComponent<Boost>()->accessOn);
}

// ---------------------------------------------------------------------------------------------
// Bots and objects

TEST_F(ObjectsTest, BotsScoreObjectsQuietlyAndBuildingsGiveWayToThemOnly) {
    StartMatch();
    GameObject* shed = Put(std::string(kObj) + "Shed", kSpot);
    GameObject* bush = Put(std::string(kObj) + "Bush_0", kSpot + glm::vec3(10, 0, 0));
    Frame(2);
    Hush();
    // Too small for the shed: it stands and scores nothing.
    Enemy* e = Bot(kSpot + glm::vec3(0, 0, -8), 2);
    Frame(3);
    float before = e->score;
    e->transform().SetPosition(kSpot);
    Frame(3);
    EXPECT_FLOAT_EQ(e->score, before);
    Seconds(1);
    EXPECT_TRUE(shed->activeSelf());

    // Big enough: the shed scores for the bot, without a sound, and turns away.
    e->transform().SetPosition(kSpot + glm::vec3(0, 0, -8));
    Frame(3);
    // The level is raised while the bot stands clear, so the next move makes a fresh touch at the
    // new level. The shed is level 3, so 2 was one short and 3 is just enough.
    e->scoreLevel = 3;
    before = e->score;
    e->transform().SetPosition(kSpot);
    Frame(3);
    // A bot's points are scaled by its own coeff and kept as a float, unlike the player's
    // whole-number score.
    EXPECT_FLOAT_EQ(e->score, before + Points(3) * e->coeff);
    EXPECT_EQ(EatSound(), "");
    Seconds(0.6f);
    EXPECT_FALSE(shed->activeSelf());

    // A bush for a bot: the same rule, no sound either.
    before = e->score;
    e->transform().SetPosition(bush->transform().position());
    Frame(3);
    EXPECT_FLOAT_EQ(e->score, before + Points(0) * e->coeff);
    EXPECT_EQ(EatSound(), "");
    Seconds(0.6f);
    EXPECT_FALSE(bush->activeSelf());
}

// ---------------------------------------------------------------------------------------------
// Houses and cars

TEST_F(ObjectsTest, APlayerFlattensAHouseIntoFencesThatAnyoneMayMowUp) {
    // The test goes through a house's life in order: refused mowers, the burst, the flight, the
    // landing, then pieces mown by the player and by a bot. Later steps reuse the bot, the score
    // and the pieces left by earlier ones, so the steps cannot be reordered freely.
    PlayerControl* p = StartMatch();
    GameObject* go = Put(std::string(kObj) + "House_0", kSpot);
    House* house = go->GetComponent<House>();
    ASSERT_NE(house, nullptr);
    // The counts below rely on seven pieces, for example when 7 - piecesLeft() gives the number
    // mown.
    ASSERT_EQ(house->rbChild.size(), 7u);
    ASSERT_EQ(house->objChild.size(), 7u);
    EXPECT_EQ(house->coll.Get(), go->Find("Core")->GetComponent<BoxCollider>());
    EXPECT_FALSE(house->coll->isTrigger()) << "a house stops mowers";
    for (auto& part : house->rbChild) EXPECT_TRUE(part->isKinematic()) << "at rest until the hit";
    // While their kind is Null the pieces do not react to a mower; the burst turns them into
    // fences.
    for (auto& piece : house->objChild) EXPECT_EQ(piece->type, objScore::TypeObj::Null);
    // The resting positions are taken before the hit, in the order of rbChild, so that start[i]
    // can later be compared with the landed part i.
    std::vector<glm::vec3> start;
    for (auto& part : house->rbChild) start.push_back(part->transform().position());
    // In front of the door, pressing against the house.
    const glm::vec3 door = kSpot + glm::vec3(0, 0, -2.3f);
    const glm::vec3 away = kSpot + glm::vec3(0, 0, -20);

    // Bots never destroy houses; nor does a player mower that is too small. Both are held back.
    Enemy* e = Bot(door, 7);
    Frame(5);
    EXPECT_EQ(e->score, 0.0f);
    EXPECT_TRUE(house->coll->enabled());
    // The bot leaves the door before the player is tried, so whatever happens next is the player's
    // doing. Level 3 is one short of the house's 4.
    e->transform().SetPosition(away + glm::vec3(10, 0, 0));
    p->scoreLevel = 3;
    p->transform().SetPosition(kSpot);
    Frame(5);
    EXPECT_EQ(p->_score, 0);
    EXPECT_TRUE(house->coll->enabled());
    EXPECT_GT(glm::distance(p->transform().position(), kSpot), 1.5f) << "pushed out of the house";

    // Big enough: crash, score, and the parts fly with (x, 1, z) x 3 over their mass, x and z
    // each -1 or 1.
    p->transform().SetPosition(away);
    Frame(5);
    Hush();
    // The level goes up only after the mower has been clear of the house for five frames, so the
    // burst comes from a new contact.
    p->scoreLevel = 4;
    p->transform().SetPosition(door);
    // Frames are run one at a time, ten at most, to stop on the very frame the house gives way.
    // The velocities checked below are those the impulse gave; a fixed wait would let the flight
    // change them first.
    int frames = 0;
    while (house->coll->enabled() && frames++ < 10) Frame();
    ASSERT_FALSE(house->coll->enabled()) << "it no longer blocks";
    EXPECT_EQ(EatSound(), Track(3));
    EXPECT_FALSE(go->CompareTag("obj"));
    EXPECT_EQ(std::abs(house->vec3.x), House::kImpulse);
    EXPECT_EQ(house->vec3.y, House::kImpulse);
    EXPECT_EQ(std::abs(house->vec3.z), House::kImpulse);
    std::set<int> xs, zs;
    for (auto& part : house->rbChild) {
        SCOPED_TRACE(part->gameObject()->name());
        EXPECT_FALSE(part->isKinematic());
        // An impulse changes velocity by impulse over mass, so multiplying by the mass and
        // dividing by kImpulse leaves just the direction. With mass 2 and impulse 3 the speed on
        // an axis is 1.5, and 1.5 * 2 / 3 = 1.
        const glm::vec3 v = part->velocity() * part->mass / House::kImpulse;
        EXPECT_NEAR(std::abs(v.x), 1.0f, 1e-4f);
        EXPECT_NEAR(v.y, 1.0f, 1e-4f);
        EXPECT_NEAR(std::abs(v.z), 1.0f, 1e-4f);
        xs.insert(v.x > 0 ? 1 : -1);
        zs.insert(v.z > 0 ? 1 : -1);
    }
    // Each set can hold -1 and 1, so a total of 4 means that both signs came up on both axes. One
    // draw shared by all the parts would give 2. The outcome rests on the fixed seed: a change in
    // how many numbers are drawn earlier can alter it.
    EXPECT_EQ(xs.size() + zs.size(), 4u) << "both sides are drawn on each axis";
    for (auto& piece : house->objChild) EXPECT_EQ(piece->type, objScore::TypeObj::Fence);
    auto piecesLeft = [&] {
        int n = 0;
        for (auto& piece : house->objChild) n += piece->gameObject()->activeSelf() ? 1 : 0;
        return n;
    };
    // The mower at the door mows the pieces it touches as they turn into fences; then it leaves.
    p->transform().SetPosition(away);
    // Pieces touched during the burst need their half-second turn before they are switched off, so
    // they are counted after 0.6 s.
    Seconds(0.6f);
    const int atOnce = 7 - piecesLeft();
    EXPECT_LE(atOnce, 2);
    // The house pays as level 4 and each piece as level 1, so with one piece caught at the door
    // the score is Points(4) + Points(1).
    EXPECT_EQ(p->_score, Points(4) + atOnce * Points(1));

    // The parts land around the house and stay there as fences.
    Seconds(3);
    for (std::size_t i = 0; i < house->rbChild.size(); ++i) {
        Rigidbody* part = house->rbChild[i].Get();
        // A piece that was mown at the door did not fly and land like the rest, so it is left out.
        if (!part->gameObject()->activeSelf()) continue;
        SCOPED_TRACE(part->gameObject()->name());
        const glm::vec3 at = part->transform().position();
        EXPECT_NEAR(at.y, part->groundOffset, 0.05f) << "resting on the ground";
        EXPECT_GT(std::abs(at.x - start[i].x), 0.5f);
        EXPECT_GT(std::abs(at.z - start[i].z), 0.5f);
    }
    EXPECT_EQ(piecesLeft(), 7 - atOnce);
    // The return type is spelled out because the two returns, a GameObject* and nullptr, would not
    // deduce to one type.
    auto firstLeft = [&]() -> GameObject* {
        for (auto& s : house->objChild)
            if (s->gameObject()->activeSelf()) return s->gameObject();
        return nullptr;
    };
    GameObject* piece = firstLeft();
    ASSERT_NE(piece, nullptr);
    // Pieces may lie close enough for one visit to mow several, so the score is checked against
    // how many went. If 6 were left and 4 remain, 2 * Points(1) is due.
    int before = p->_score, left = piecesLeft();
    Hush();
    // Setting the height to 0 puts the mower on the ground beneath the piece instead of at the
    // piece's own resting height.
    p->transform().SetPosition(piece->transform().position() * glm::vec3(1, 0, 1));
    Frame(3);
    EXPECT_EQ(EatSound(), Track(1)) << "a piece crunches like a fence";
    Seconds(0.6f);
    EXPECT_FALSE(piece->activeSelf());
    EXPECT_EQ(p->_score, before + (left - piecesLeft()) * Points(1)) << "each piece scores like a fence";
    // A small bot may mow up what is left too; the flattened house lets it through.
    p->transform().SetPosition(away);
    Frame(3);
    GameObject* another = firstLeft();
    ASSERT_NE(another, nullptr);
    e->scoreLevel = 1;
    const float b = e->score;
    left = piecesLeft();
    e->transform().SetPosition(another->transform().position() * glm::vec3(1, 0, 1));
    Frame(3);
    Seconds(0.6f);
    EXPECT_FALSE(another->activeSelf());
    EXPECT_FLOAT_EQ(e->score, b + static_cast<float>(left - piecesLeft()) * Points(1) * e->coeff);
    // Driving into the flattened house again changes nothing.
    before = p->_score;
    left = piecesLeft();
    Hush();
    p->transform().SetPosition(kSpot);
    Frame(5);
    EXPECT_LT(glm::distance(p->transform().position(), kSpot), 0.01f) << "no longer held back";
    // Pieces lying here may still crunch, so silence is not required, only that the crash is not
    // heard again.
    EXPECT_NE(EatSound(), Track(3));
    Seconds(0.6f);
    EXPECT_EQ(p->_score, before + (left - piecesLeft()) * Points(1)) << "the house scores once";
}

TEST_F(ObjectsTest, APlayerMakesACarJumpAndLandWhereItStood) {
    PlayerControl* p = StartMatch();
    GameObject* go = Put(std::string(kObj) + "Car_0", kSpot);
    Car* car = go->GetComponent<Car>();
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->rbChild.size(), 1u);
    Rigidbody* body = car->rbChild[0].Get();
    Frame(2);
    // A bot of any level, and a player one level short, leave it alone.
    Enemy* e = Bot(kSpot, 7);
    Frame(5);
    EXPECT_TRUE(car->coll->enabled());
    EXPECT_GT(glm::distance(e->transform().position(), kSpot), 1.5f) << "held back by the car";
    e->transform().SetPosition(kSpot + glm::vec3(10, 0, -20));
    // The limit is read from the car, so the test holds on both sides of it whatever level the
    // template gives.
    p->scoreLevel = car->objLevel - 1;
    p->transform().SetPosition(kSpot);
    Frame(5);
    EXPECT_TRUE(car->coll->enabled());
    EXPECT_EQ(p->_score, 0);

    p->transform().SetPosition(kSpot + glm::vec3(0, 0, -8));
    Frame(5);
    Hush();
    p->scoreLevel = car->objLevel;
    p->transform().SetPosition(kSpot);
    // As with the house, the loop stops on the frame of the hit, because the velocity is compared
    // exactly below.
    int frames = 0;
    while (car->coll->enabled() && frames++ < 10) Frame();
    ASSERT_FALSE(car->coll->enabled());
    EXPECT_EQ(p->_score, Points(car->objLevel));
    EXPECT_EQ(EatSound(), Track(3));
    EXPECT_FALSE(body->isKinematic());
    // The impulse is straight up, with nothing on x or z, and that is why the car comes down where
    // it stood.
    EXPECT_EQ(body->velocity(), glm::vec3(0, Car::kJump / body->mass, 0));
    EXPECT_EQ(car->type, objScore::TypeObj::Car) << "no kinds change";
    Seconds(0.4f);
    EXPECT_GT(body->transform().position().y, 1.0f) << "in the air";
    Seconds(3);
    const glm::vec3 at = body->transform().position();
    EXPECT_NEAR(at.y, 0.0f, 0.02f);
    EXPECT_NEAR(at.x, kSpot.x, 0.05f);
    EXPECT_NEAR(at.z, kSpot.z, 0.05f);
}

TEST_F(ObjectsTest, WheelsTurnOnlyWhileSeen) {
    PlayerControl* p = StartMatch();
    // One wheel is put close to the player, whom the camera follows, and the other far outside the
    // view.
    const glm::vec3 seen = p->transform().position() + glm::vec3(0, 0, 3);
    Wheel* near = Put(std::string(kObj) + "Car_1", seen)->GetComponentInChildren<Wheel>();
    Wheel* far = Put(std::string(kObj) + "Car_1", {-300, 0, -300})->GetComponentInChildren<Wheel>();
    ASSERT_TRUE(near && far);
    Frame(3);
    const glm::quat nearStart = near->transform().localRotation(),
                    farStart = far->transform().localRotation();
    Seconds(0.5f);
    EXPECT_TRUE(near->isRotate);
    EXPECT_FALSE(far->isRotate);
    // The dot product of two unit quaternions is the cosine of half the angle between them and is
    // 1 for equal rotations. A difference of 1e-4 stands for a turn of about 1.6 degrees.
    EXPECT_GT(std::abs(glm::dot(nearStart, near->transform().localRotation()) - 1.0f), 1e-4f) << "it turned";
    // Exact equality is meant: an unseen wheel's rotation must not have been written at all.
    EXPECT_EQ(far->transform().localRotation(), farStart);
}

// ---------------------------------------------------------------------------------------------
// Pickups

TEST_F(ObjectsTest, APickupPointsItsArrowSpinsInSightAndGivesThePlayerItsEffectOnce) {
    PlayerControl* p = StartMatch();
    const glm::vec3 at = p->transform().position() + glm::vec3(0, 0.5f, 4);
    GameObject* go = Instantiate(Var::MainPrefabs->BoostSpeed, at, glm::quat(1, 0, 0, 0));
    Boost* boost = go->GetComponent<Boost>();
    ASSERT_NE(boost, nullptr);
    EXPECT_EQ(boost->boostType, Boost::TypeBoost::SPEED);
    Frame(2);
    HelpArrow* arrow = boost->arrow.Get();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow, ArrowAt(go));
    EXPECT_EQ(arrow->gameObject()->parent(), FindByPath("GameUI/Arrows"));
    EXPECT_EQ(arrow->imgSkull->sprite, boost->imgBoost);
    EXPECT_EQ(boost->imgBoost, "ui/boost_speed");
    // The arrow pulses to black and back, a second each way.
    Seconds(1.0f);
    // The two frames already run put the sample slightly off the exact turning point, hence the
    // tolerance of 0.1.
    EXPECT_LT(arrow->imgArrow->color.r, 0.1f);
    Seconds(1.0f);
    EXPECT_GT(arrow->imgArrow->color.r, 0.9f);
    // In sight it spins about its axis at speed 1.
    EXPECT_TRUE(boost->isRotate);
    const float yaw = Yaw(go);
    Frame(6);
    EXPECT_GT(std::abs(Yaw(go) - yaw), 1.0f);

    // Read before the touch, so that the gain of 0.4 can be told from a second gain after the next
    // one.
    const float speed = p->joystick->moveSpeed;
    p->transform().SetPosition({at.x, 0, at.z});
    Frame(3);
    EXPECT_FALSE(boost->accessOn);
    EXPECT_FLOAT_EQ(p->joystick->moveSpeed, speed + 0.4f);
    EXPECT_EQ(boost->speed, Boost::kFlySpeed);
    // A second touch during the fly-away gives nothing more.
    p->transform().SetPosition({at.x, 0, at.z - 6});
    Frame(3);
    p->transform().SetPosition({at.x, 0, at.z});
    Frame(3);
    EXPECT_FLOAT_EQ(p->joystick->moveSpeed, speed + 0.4f);
    Seconds(0.3f);
    EXPECT_GT(go->transform().position().y, at.y);
    EXPECT_LT(go->transform().localScale().x, 1.0f);
    Seconds(1.0f);
    // The pickup is looked up by name because `go` and `boost` point to a destroyed object by now
    // and must not be used. The arrow belongs to the HUD, so its pointer still holds.
    EXPECT_EQ(FindByPath("BoostSpeed"), nullptr) << "destroyed after its second";
    EXPECT_FALSE(arrow->imgArrow->enabled()) << "its arrow hides";
}

TEST_F(ObjectsTest, TheExperiencePickupGivesTheBonus) {
    PlayerControl* p = StartMatch();
    const glm::vec3 at = p->transform().position() + glm::vec3(0, 0.5f, 4);
    GameObject* go = Instantiate(Var::MainPrefabs->BoostExp, at, glm::quat(1, 0, 0, 0));
    Frame(2);
    EXPECT_EQ(go->GetComponent<Boost>()->imgBoost, "ui/boost_exp");
    const int before = p->_score;
    p->transform().SetPosition({at.x, 0, at.z});
    Frame(3);
    // The bonus is taken from the table of scores for enemies, not from the one that Points()
    // reads.
    EXPECT_EQ(p->_score, before + GameMain::Instance->scoreAddEnemyCount.at(2));
}

TEST_F(ObjectsTest, ABotTakesAPickupAwayButThePlayerMayStillCatchIt) {
    PlayerControl* p = StartMatch();
    const float speed = p->joystick->moveSpeed;
    const glm::vec3 at = kSpot + glm::vec3(0, 0.5f, 0);
    GameObject* go = Instantiate(Var::MainPrefabs->BoostSpeed, at, glm::quat(1, 0, 0, 0));
    Boost* boost = go->GetComponent<Boost>();
    Frame(2);
    Bot({at.x, 0, at.z}, 0);
    Frame(3);
    // The bot's touch starts the fly-away but leaves accessOn set, and that flag is what still
    // lets the player collect the pickup.
    EXPECT_TRUE(boost->accessOn) << "a bot takes nothing from the player";
    EXPECT_EQ(boost->speed, Boost::kFlySpeed);
    EXPECT_FLOAT_EQ(p->joystick->moveSpeed, speed);
    // With the three frames before it this is about 0.45 s, inside the one second the pickup flies
    // before it is destroyed.
    Seconds(0.4f);
    p->transform().SetPosition({at.x, 0, at.z});
    Frame(3);
    EXPECT_FALSE(boost->accessOn);
    EXPECT_FLOAT_EQ(p->joystick->moveSpeed, speed + 0.4f);
    Seconds(1.1f);
    EXPECT_EQ(FindByPath("BoostSpeed"), nullptr);

    // Taken by the bot alone: gone, and the player's speed never changed.
    GameObject* second =
        Instantiate(Var::MainPrefabs->BoostSpeed, at + glm::vec3(8, 0, 0), glm::quat(1, 0, 0, 0));
    Frame(2);
    p->transform().SetPosition(kSpot + glm::vec3(0, 0, -20));
    // The bot is still awake and standing by from the call to Bot() above, so moving it is enough.
    // The player has been sent away first, so it cannot collect this one.
    bots_[0]->transform().SetPosition(second->transform().position() * glm::vec3(1, 0, 1));
    Frame(3);
    Seconds(1.1f);
    EXPECT_EQ(FindByPath("BoostSpeed"), nullptr);
    EXPECT_FLOAT_EQ(p->joystick->moveSpeed, speed + 0.4f) << "only the first pickup's boost";
}

// ---------------------------------------------------------------------------------------------
// The match gift

TEST_F(ObjectsTest, TheMapsGiftStandsOnOneOfItsPlacesSpinsAndPointsItsArrow) {
    std::set<std::string> places;
    for (int seed = 1; seed <= 12; ++seed) {
        // The seed is set before the load because the place is drawn while the match starts up.
        // Each turn of the loop then gives a repeatable draw of its own.
        Random::Seed(static_cast<std::uint64_t>(seed));
        // The village must stay on here, since the gift is one of its children.
        StartMatch(false, false);
        GiftGame* gift = FindByPath("Map_0/Objects")->GetComponentInChildren<GiftGame>();
        ASSERT_NE(gift, nullptr);
        ASSERT_GE(gift->RespawnPlace.size(), 4u);
        GameObject* parent = gift->gameObject()->parent();
        bool onAPlace = false;
        for (auto& place : gift->RespawnPlace) onAPlace |= place.Get() == parent;
        EXPECT_TRUE(onAPlace);
        EXPECT_EQ(gift->transform().localPosition(), glm::vec3(0, GiftGame::kPlaceHeight, 0));
        places.insert(parent->name());
        if (seed == 1) {
            HelpArrow* arrow = gift->arrow.Get();
            ASSERT_NE(arrow, nullptr);
            EXPECT_EQ(arrow->target.Get(), gift->gameObject());
            EXPECT_EQ(arrow->imgSkull->sprite, "ui/gift");
            // 3 degrees a fixed step, 50 steps a second, match running or not.
            const float yaw = Yaw(gift->gameObject());
            Seconds(1.0f);
            // Adding 720 keeps the difference positive when the yaw wraps. From 300 to 90 it is 90
            // - 300 + 720 = 510, and 510 mod 360 = 150, the angle really turned.
            const float turned = std::fmod(Yaw(gift->gameObject()) - yaw + 720.0f, 360.0f);
            // 3 degrees times 50 steps is 150. The tolerance allows one step more or less to fall
            // within the measured second.
            EXPECT_NEAR(turned, 150.0f, 3.5f);
        }
        // The next turn of the loop loads the scene again and must not find this one's gift or
        // places.
        World::Get().Reset();
    }
    EXPECT_GE(places.size(), 3u) << "the place is drawn";
}

TEST_F(ObjectsTest, ThePlayerOpensTheGiftAndABotTakesItAway) {
    for (bool byPlayer : {true, false}) {
        SCOPED_TRACE(byPlayer ? "player" : "bot");
        PlayerControl* p = StartMatch(true, false);
        GiftGame* gift = FindByPath("Map_0/Objects")->GetComponentInChildren<GiftGame>();
        ASSERT_NE(gift, nullptr);
        // The arrow is fetched before the touch and checked after it, when its target must have
        // been cleared.
        HelpArrow* arrow = gift->arrow.Get();
        const glm::vec3 at = gift->transform().position() * glm::vec3(1, 0, 1);
        // Cleared after the match has loaded, so that events from loading do not enter the count.
        EventJournal::ClearFeed();
        if (byPlayer)
            p->transform().SetPosition(at);
        else
            Bot(at, 0);
        Frame(3);
        EXPECT_EQ(GameMain::Instance->GiftOpen, byPlayer);
        const auto feed = EventJournal::TakeFeed();
        EXPECT_EQ(std::count(feed.begin(), feed.end(), "A EV_PUGFT"), byPlayer ? 1 : 0);
        EXPECT_FALSE(arrow->target) << "the arrow goes away";
        EXPECT_EQ(gift->speed, Boost::kFlySpeed);
        Seconds(0.5f);
        EXPECT_GT(gift->transform().position().y, GiftGame::kPlaceHeight);
        Seconds(0.6f);
        // Some 69 frames, 1.15 s, have passed since the touch. Unlike a pickup the gift is
        // switched off and not destroyed, so its pointer can still be read.
        EXPECT_FALSE(gift->gameObject()->activeSelf());
        World::Get().Reset();
    }
}

TEST_F(ObjectsTest, NoTreeStandsWhereTheGiftLands) {
    StartMatch(false);
    GameObject* place = CreateGameObject("place");
    place->transform().SetPosition(kSpot);
    // Tree and bush stand half a unit to either side of the place, equally close, so distance
    // cannot explain why one goes and the other stays.
    GameObject* tree = Put(std::string(kTrees) + "Tree_2", kSpot + glm::vec3(0.5f, 0, 0));
    GameObject* bush = Put(std::string(kObj) + "Bush_0", kSpot + glm::vec3(-0.5f, 0, 0));
    GameObject* go = Instantiate(Resources::LoadTemplate(kGift), {0, 0, 0}, glm::quat(1, 0, 0, 0));
    // The list is replaced before the gift has run a frame, and with a single entry the draw has
    // one possible result.
    go->GetComponent<GiftGame>()->RespawnPlace = {place};
    Frame(4);
    EXPECT_EQ(go->parent(), place);
    EXPECT_FALSE(tree->activeSelf()) << "the tree under the gift goes, before the match";
    EXPECT_TRUE(bush->activeSelf()) << "only trees";
    EXPECT_FALSE(GameMain::Instance->GiftOpen);
}

// ---------------------------------------------------------------------------------------------
// The village layouts

TEST_F(ObjectsTest, EveryMapHasAVillageWithSomethingForEveryLevelAndNothingOnTheStartPoints) {
    Prefs::SetInt("tutorial", 1);
    Var::Load();
    // This must follow Var::Load, which would put the stored value back. LoadMatch calls Var::Load
    // itself, so the scene is loaded directly here.
    Var::counterGame.value = 4;
    bool seen[4] = {};
    for (int seed = 1; seed <= 40; ++seed) {
        Random::Seed(static_cast<std::uint64_t>(seed));
        // Drops the lines captured so far, so that the check after the load sees this load's lines
        // alone.
        Log::TakeCaptured();
        LoadNow("GameScreen");
        GameObject* map = nullptr;
        for (GameObject* root : SceneManager::RootObjects())
            if (root->name().rfind("Map_", 0) == 0) map = root;
        ASSERT_NE(map, nullptr);
        // The digit after "Map_" is the index, so "Map_2" gives 2. One digit is read, and it must
        // be below 4 to fit `seen`.
        const int a = map->name()[4] - '0';
        // A layout already checked is skipped, but its world still has to be reset before the next
        // load.
        if (seen[a]) {
            World::Get().Reset();
            continue;
        }
        seen[a] = true;
        SCOPED_TRACE(map->name());
        // A line logged during the load that mentions "Objects" is taken as a complaint about the
        // village and fails the test.
        for (const LogLine& line : Log::TakeCaptured())
            EXPECT_EQ(line.text.find("Objects"), std::string::npos) << line.text;
        GameObject* village = map->Find("Objects");
        ASSERT_NE(village, nullptr);
        std::set<int> levels;
        std::set<std::string> kinds;
        int count = 0, litWindows = 0;
        for (objScore* s : village->GetComponentsInChildren<objScore>()) {
            if (s->type == objScore::TypeObj::Null) continue;  // a house's pieces
            ++count;
            levels.insert(s->objLevel);
            // A plain objScore is listed by its kind, a derived class by its class name. A house
            // has the kind Village, so without this distinction "House" would not appear in the
            // set.
            kinds.insert(s->typeInfo().name() == "objScore" ? objScore::TypeObjNames()[int(s->type)]
                                                            : s->typeInfo().name());
            const glm::vec3 at = s->transform().position();
            EXPECT_TRUE(at.x > 0 && at.x < 80 && at.z > 0 && at.z < 70) << s->gameObject()->name();
            for (int i = 0; i < 10; ++i) {
                const glm::vec3 point =
                    FindByPath("SpawnPos/point_" + std::to_string(i))->transform().position();
                // Distance is measured on the ground plane, with height left out, so a raised
                // object counts as just as close.
                EXPECT_GT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(point.x, point.z)), 2.5f)
                    << s->gameObject()->name() << " on spawn point " << i;
            }
            if (a == 3)
                for (MeshRenderer* r : s->gameObject()->GetComponentsInChildren<MeshRenderer>(true)) {
                    // Night colours, lit windows, and the same soft shadow as by day.
                    const std::string& m = r->material().name;
                    EXPECT_TRUE(m == "obj/ObjectsNight" || m == "match/NightTree" || m == "fx/LampGlow" ||
                                m == "fx/BlobShadow")
                        << m;
                    // The comparison adds 1 for each renderer with the glow material.
                    litWindows += m == "fx/LampGlow";
                }
        }
        EXPECT_GE(count, 100);
        if (a == 3) EXPECT_GT(litWindows, 10) << "the village's windows are lit at night";
        // Each map carries its own light, and land beyond the hedge so the view never ends in a void.
        EXPECT_TRUE(map->GetComponentInChildren<Light>()) << "a map brings its light";
        EXPECT_TRUE(map->Find("Outskirts/Land"));
        for (int l = 0; l <= 7; ++l) EXPECT_TRUE(levels.count(l)) << "level " << l;
        for (const char* k : {"Tree", "Bush", "Fence", "Village", "Build", "House", "Car"})
            EXPECT_TRUE(kinds.count(k)) << k;
        GiftGame* gift = village->GetComponentInChildren<GiftGame>();
        ASSERT_NE(gift, nullptr);
        EXPECT_GE(gift->RespawnPlace.size(), 4u);
        // A reference that found no object would leave the gift a place it cannot stand on, so
        // each one is tested and not just the size of the list.
        for (auto& place : gift->RespawnPlace) EXPECT_TRUE(place) << "every place resolves";
        World::Get().Reset();
    }
    // Guards the loop itself: if 40 seeds did not bring up a layout, its checks would have been
    // skipped without a sign.
    for (int a = 0; a < 4; ++a) EXPECT_TRUE(seen[a]) << "map " << a;
}

// Uses no fixture: it starts the mower program with a script on its input and reads the printed
// values, so object names and property names are checked from outside.
TEST(ObjectsRun, TheRunnerReadsTheVillageByItsNames) {
    const std::string script =
        "prefs clear\nprefs set tutorial int 1\nscene GameScreen\nframes 3\nget GiftGame GiftGame.speed\n"
        "get GiftGame GiftGame.imgGift\nget House_0_1 House.objLevel\nget House_0_1 House.type\n"
        "get Car_0_1 Car.objLevel\nget Tree_0_1 objScore.type\n";
    auto run = test::RunMower("--headless --script -", script);
    ASSERT_EQ(run.status, 0) << run.err;
    // Each expected line ends in a newline, so "speed = 3" cannot be satisfied by "speed = 30".
    // The order of the lines is not checked.
    for (const char* line : {"GiftGame GiftGame.speed = 3\n", "GiftGame GiftGame.imgGift = ui/gift\n",
                             "House_0_1 House.objLevel = 4\n", "House_0_1 House.type = Village\n",
                             "Car_0_1 Car.objLevel = 5\n", "Tree_0_1 objScore.type = Tree\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
}

}  // namespace
}  // namespace mower
