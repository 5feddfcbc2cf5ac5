// Input as a frame sees it, and the joystick driving a mower through real scenes, in process and
// through the scenario runner of the real program.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "app/run_mower.h"
#include "core/engine_fixture.h"
#include "engine/core/input/input_feed.h"
#include "platform/camera.h"
#include "platform/input.h"

namespace mower {
namespace {

using test::EngineTest;

const glm::vec2 kCentre{540, 960};

// Camera behind and above the mower's start, the joystick and the mower. Without `eased` the
// stick starts and stops the mower at once, so distances are plain speed times time.
std::string ArenaScene(float moveSpeed, float rotateSpeed, const std::string& cameraRotation = "[45, 0, 0]",
                       bool eased = false) {
    const std::string ease = eased ? "" : R"(, "accelerateTime": 0, "stopTime": 0)";
    return R"({"roots": [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 10, -10], "rotation": )" +
           cameraRotation + R"(, "components": [{"type": "Camera", "fieldOfView": 55}]},
        {"name": "Controller", "tag": "Controller",
         "components": [{"type": "Joystick", "moveSpeed": )" +
           std::to_string(moveSpeed) + R"(, "rotateSpeed": )" + std::to_string(rotateSpeed) + ease + R"(}]},
        {"name": "Mower", "tag": "Player"}]})";
}

class InputTest : public EngineTest {
protected:
    void LoadArena(float moveSpeed = 4, float rotateSpeed = 0,
                   const std::string& cameraRotation = "[45, 0, 0]", bool eased = false) {
        WriteScene("Arena", ArenaScene(moveSpeed, rotateSpeed, cameraRotation, eased));
        LoadNow("Arena");
        mower_ = &FindByPath("Mower")->transform();
        stick_ = FindByPath("Controller")->GetComponent<Joystick>();
    }
    Transform* mower_ = nullptr;
    Joystick* stick_ = nullptr;
};

TEST_F(InputTest, TouchesGoThroughTheirPhasesOneFrameAtATime) {
    InputFeed::FingerDown(3, {100, 200});
    EXPECT_EQ(Input::touchCount(), 0) << "nothing changes until the next frame";
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::pointerPosition(), glm::vec2(100, 200));
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    InputFeed::FingerMove(3, {120, 190});
    InputFeed::FingerMove(3, {130, 180});
    Frame();
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.deltaPosition, glm::vec2(30, -20)) << "both moves of the frame add up";
    EXPECT_EQ(t.startPosition, glm::vec2(100, 200));
    InputFeed::FingerUp(3, {130, 180});
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);

    // A tap quicker than a frame is still seen: it begins in one frame and ends in the next.
    InputFeed::FingerDown(0, kCentre);
    InputFeed::FingerUp(0, kCentre);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);

    // Losing focus lets every finger go.
    InputFeed::FingerDown(1, kCentre);
    Frame();
    InputFeed::CancelAll();
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);

    EXPECT_EQ(Input::GetTouch(4).phase, TouchPhase::Began);
    EXPECT_TRUE(LogHas(Log::TakeCaptured(), "Input.GetTouch(4): there are 0 touches"));
}

TEST_F(InputTest, BackKeyAndMouseButtonsAreDownForOneFrame) {
    InputFeed::BackKey();
    InputFeed::MouseMove({10, 20});
    InputFeed::MouseButton(0, true);
    InputFeed::MouseButton(7, true);
    Frame();
    EXPECT_TRUE(Input::GetBackKeyDown());
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::pointerPosition(), glm::vec2(10, 20));
    EXPECT_TRUE(LogHas(Log::TakeCaptured(), "mouse button 7 ignored"));
    Frame();
    EXPECT_FALSE(Input::GetBackKeyDown());
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    InputFeed::MouseButton(0, false);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

struct SteerCase {
    glm::vec2 steer;  // as given to the runner
    glm::vec2 unit;   // the direction it means
};

class SteerDirections : public InputTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(SteerDirections, MoveTheMowerAtMoveSpeedAndFaceTheWayItGoes) {
    LoadArena(4, 0);
    InputFeed::Steer(GetParam().steer);
    InputFeed::FingerDown(0, kCentre);
    Frame(60);
    glm::vec3 want{GetParam().unit.x * 4, 0, GetParam().unit.y * 4};
    EXPECT_NEAR(glm::distance(mower_->position(), want), 0.0f, 1e-3f);
    EXPECT_TRUE(stick_->IsTouched());
    EXPECT_NEAR(glm::distance(stick_->Direction(), GetParam().unit), 0.0f, 1e-5f);
    glm::vec3 f = mower_->forward();
    EXPECT_NEAR(glm::distance(f, glm::vec3(GetParam().unit.x, 0, GetParam().unit.y)), 0.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SteerDirections,
                         ::testing::Values(SteerCase{{1, 0}, {1, 0}}, SteerCase{{0, -1}, {0, -1}},
                                           SteerCase{{-0.6f, 0.8f}, {-0.6f, 0.8f}},
                                           SteerCase{{3, 4}, {0.6f, 0.8f}}));  // made unit length

TEST_F(InputTest, TheMowerMovesOnlyWhileAFingerIsDown) {
    LoadArena(4, 0);
    InputFeed::Steer({1, 0});
    Frame(30);
    EXPECT_EQ(mower_->position(), glm::vec3(0.0f)) << "steered but not touched";
    EXPECT_FALSE(stick_->IsTouched());

    InputFeed::FingerDown(0, kCentre);
    Frame(30);
    InputFeed::FingerUp(0, kCentre);
    Frame(30);
    EXPECT_NEAR(mower_->position().x, 2.0f, 1e-3f);
    EXPECT_FALSE(stick_->IsTouched());

    // Game code raises the speed (a level-up, a pickup) while the finger is down.
    InputFeed::FingerDown(0, kCentre);
    Frame(30);
    stick_->moveSpeed += 0.4f;
    Frame(30);
    EXPECT_NEAR(mower_->position().x, 2.0f + 2.0f + 2.2f, 1e-3f);

    // A zero direction lets go of the steering: a still finger then goes nowhere.
    InputFeed::Steer({0, 0});
    Frame(30);
    EXPECT_NEAR(mower_->position().x, 6.2f, 1e-3f);
    // No player (eliminated, deactivated): the stick drives nothing and nothing breaks.
    InputFeed::Steer({1, 0});
    mower_->gameObject()->SetActive(false);
    Frame(30);
    EXPECT_NEAR(mower_->position().x, 6.2f, 1e-3f);
    EXPECT_EQ(stick_->player(), nullptr);
}

TEST_F(InputTest, TheMowerTurnsAtRotateSpeed) {
    LoadArena(4, 90);
    InputFeed::Steer({1, 0});
    InputFeed::FingerDown(0, kCentre);
    Frame(30);
    EXPECT_NEAR(mower_->eulerAngles().y, 45.0f, 0.01f);
    Frame(60);
    EXPECT_NEAR(mower_->eulerAngles().y, 90.0f, 0.01f);
    // The short way round: from facing +X to facing -Z is a quarter turn.
    InputFeed::Steer({0, -1});
    Frame(30);
    EXPECT_NEAR(mower_->eulerAngles().y, 135.0f, 0.01f);
}

// The feel of the real stick: the mower drives where its nose points, so a reversal is a tight
// turn and never a slide backwards or sideways, and a released stick rolls it to rest over a few
// frames instead of stopping it dead. Every frame's step is checked against the heading.
TEST_F(InputTest, TheMowerDrivesAlongItsHeadingAndEasesToAStop) {
    LoadArena(6, 720, "[45, 0, 0]", true);
    InputFeed::Steer({1, 0});
    InputFeed::FingerDown(0, kCentre);
    Frame(5);
    EXPECT_GT(stick_->Speed(), 0.0f);
    EXPECT_LT(stick_->Speed(), 6.0f) << "it gathers speed rather than jumping to it";
    Frame(55);
    EXPECT_NEAR(stick_->Speed(), 6.0f, 1e-4f) << "full stick is the move speed";

    // Reverse: every step goes the way the mower faces (after that frame's turn).
    InputFeed::Steer({-1, 0});
    float sideways = 0, backwards = 0;
    for (int i = 0; i < 45; ++i) {
        glm::vec3 before = mower_->position();
        Frame();
        glm::vec3 step = mower_->position() - before;
        glm::vec3 f = mower_->forward();
        sideways = std::max(sideways, std::abs(step.x * f.z - step.z * f.x));
        backwards = std::min(backwards, glm::dot(step, f));
    }
    EXPECT_LT(sideways, 1e-4f);
    EXPECT_GE(backwards, 0.0f);
    EXPECT_NEAR(mower_->forward().x, -1.0f, 1e-4f) << "turned round well inside 0.75 s";
    EXPECT_LT(glm::dot(mower_->position() - glm::vec3(0), glm::vec3(-1, 0, 0)), 0.0f);

    // Let go: it rolls on a little, then rests.
    glm::vec3 atRelease = mower_->position();
    InputFeed::FingerUp(0, kCentre);
    Frame(4);
    EXPECT_GT(stick_->Speed(), 0.0f) << "still rolling a few frames on";
    Frame(20);
    EXPECT_EQ(stick_->Speed(), 0.0f);
    float coast = glm::distance(mower_->position(), atRelease);
    EXPECT_GT(coast, 0.1f);
    EXPECT_LT(coast, 0.8f);
    glm::vec3 rest = mower_->position();
    Frame(30);
    EXPECT_EQ(mower_->position(), rest);
}

struct DragCase {
    const char* name;
    const char* cameraRotation;
    glm::vec2 drag;   // pixels from where the finger went down
    glm::vec2 world;  // expected travel direction in X/Z (zero: no motion)
};

class FingerDrags : public InputTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(FingerDrags, SteerRelativeToTheCamera) {
    LoadArena(4, 0, GetParam().cameraRotation);
    InputFeed::FingerDown(0, kCentre);
    InputFeed::FingerMove(0, kCentre + GetParam().drag);
    Frame(60);
    glm::vec3 want{GetParam().world.x * 4, 0, GetParam().world.y * 4};
    EXPECT_NEAR(glm::distance(mower_->position(), want), 0.0f, 1e-3f) << GetParam().name;
    float len = glm::length(GetParam().drag);
    float knob = glm::distance(stick_->KnobPosition(), stick_->StartPosition());
    EXPECT_NEAR(knob, std::min(len, 150.0f), 1e-3f) << "the knob stays within its ring";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FingerDrags,
    ::testing::Values(DragCase{"right", "[45, 0, 0]", {200, 0}, {1, 0}},
                      DragCase{"up_the_screen_is_away", "[45, 0, 0]", {0, 80}, {0, 1}},
                      DragCase{"diagonal", "[45, 0, 0]", {-30, -30}, {-0.70710678f, -0.70710678f}},
                      DragCase{"inside_the_dead_zone", "[45, 0, 0]", {5, 6}, {0, 0}},
                      DragCase{"camera_turned_right", "[45, 90, 0]", {0, 400}, {1, 0}},
                      DragCase{"camera_straight_down", "[90, 0, 0]", {0, 100}, {0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, TheMouseHoldsTheJoystickWhenNoFingerDoes) {
    LoadArena(4, 0);
    InputFeed::MouseMove(kCentre);
    InputFeed::MouseButton(0, true);
    Frame();
    InputFeed::MouseMove(kCentre + glm::vec2(0, -100));
    Frame(30);
    EXPECT_TRUE(stick_->IsTouched());
    EXPECT_LT(mower_->position().z, -1.9f);
    InputFeed::MouseButton(0, false);
    Frame();
    EXPECT_FALSE(stick_->IsTouched());
}

// ---------------------------------------------------------------------------------------------
// The scenario runner of the real program

std::vector<glm::vec3> Positions(const std::string& out) {
    std::vector<glm::vec3> found;
    std::regex line(R"(Mower Transform\.position = \(([-0-9.e]+), ([-0-9.e]+), ([-0-9.e]+)\))");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        found.push_back({std::stof((*it)[1]), std::stof((*it)[2]), std::stof((*it)[3])});
    return found;
}

TEST(InputRunner, TouchSteerAndBackDriveTheMowerOfARealRun) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("mower-input-run-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes/build.json") << R"(["Arena"])";
    std::ofstream(dir / "scenes/Arena.json") << ArenaScene(4, 0);

    auto run = test::RunMower("--headless --script -",
                              "scene Arena\n"
                              "get \"Main Camera\" Camera.fieldOfView\n"
                              "touch down\n"
                              "steer 1 0\n"
                              "wait 1\n"
                              "get Mower Transform.position\n"
                              "steer 0 -1\n"
                              "wait 0.5\n"
                              "touch up\n"
                              "touch up\n"
                              "wait 1\n"
                              "get Mower Transform.position\n"
                              "get Controller Joystick.touched\n"
                              "get Controller Joystick.moveSpeed\n"
                              "key back\n"
                              "frames 1\n",
                              "MOWER_RESOURCES=" + test::ShellQuote(dir.string()));
    fs::remove_all(dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Main Camera Camera.fieldOfView = 55\n"), std::string::npos) << run.out;
    auto pos = Positions(run.out);
    ASSERT_EQ(pos.size(), 2u) << run.out;
    EXPECT_NEAR(glm::distance(pos[0], glm::vec3(4, 0, 0)), 0.0f, 1e-3f) << run.out;
    EXPECT_NEAR(glm::distance(pos[1], glm::vec3(4, 0, -2)), 0.0f, 1e-3f) << run.out;
    EXPECT_NE(run.out.find("Controller Joystick.touched = false\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Controller Joystick.moveSpeed = 4\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("not available"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace mower
