// The UI object model through a small scene: anchors, taps routed to the front-most widget,
// handlers bound in data with arguments, toggles, sliders and text input.
#include <gtest/gtest.h>

#include "core/engine_fixture.h"
#include "platform/screen.h"
#include "platform/ui.h"

namespace mower {

class MenuProbe : public Component {
    MOWER_COMPONENT(MenuProbe, Component)
public:
    std::vector<std::string> calls;
    void Play() { calls.push_back("Play"); }
    void Screen(int n) { calls.push_back("Screen " + std::to_string(n)); }
    void Volume(float v) { calls.push_back("Volume " + std::to_string(v)); }
    void Name(const std::string& s) { calls.push_back("Name " + s); }
    void Hard(bool on) { calls.push_back(std::string("Hard ") + (on ? "on" : "off")); }
    static void Reflect(TypeBuilder<MenuProbe>& t) {
        t.Method("Play", &MenuProbe::Play)
            .Method("Screen", &MenuProbe::Screen)
            .Method("Volume", &MenuProbe::Volume)
            .Method("Name", &MenuProbe::Name)
            .Method("Hard", &MenuProbe::Hard);
    }
};
MOWER_REGISTER(MenuProbe)

namespace {

const char* kMenu = R"({"roots": [
  {"name": "Menu", "components": [{"type": "MenuProbe"}]},
  {"name": "UI", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920]}], "children": [
    {"name": "corner", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
       "pivot": [1, 1], "sizeDelta": [200, 100], "anchoredPosition": [-10, -20]}]},
    {"name": "play", "components": [
       {"type": "RectTransform", "sizeDelta": [400, 200]},
       {"type": "Image"},
       {"type": "Button", "onClick": [{"target": "@Menu", "call": "MenuProbe.Play"},
                                      {"target": "@Menu", "call": "MenuProbe.Screen", "arg": 2}]}]},
    {"name": "cover", "components": [
       {"type": "RectTransform", "sizeDelta": [200, 200], "anchoredPosition": [100, 0]}, {"type": "Image"}]},
    {"name": "hard", "components": [
       {"type": "RectTransform", "sizeDelta": [100, 100], "anchoredPosition": [0, -500]}, {"type": "Image"},
       {"type": "Toggle", "onValueChanged": [{"target": "@Menu", "call": "MenuProbe.Hard"}]}]},
    {"name": "volume", "components": [
       {"type": "RectTransform", "sizeDelta": [800, 50], "anchoredPosition": [0, 500]}, {"type": "Image"},
       {"type": "Slider", "onValueChanged": [{"target": "@Menu", "call": "MenuProbe.Volume"}]}]},
    {"name": "nick", "components": [
       {"type": "RectTransform", "sizeDelta": [600, 100], "anchoredPosition": [0, 800]}, {"type": "Image"},
       {"type": "InputField", "characterLimit": 5, "onEndEdit": [{"target": "@Menu", "call": "MenuProbe.Name"}]}]}
  ]}
]})";

class UiTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetSize(1080, 1920);
        WriteScene("Menu", kMenu);
        LoadNow("Menu");
        probe = FindByPath("Menu")->GetComponent<MenuProbe>();
    }
    void Click(const std::string& path) {
        glm::vec2 c;
        ASSERT_TRUE(UI::ScreenCenterOf(FindByPath(path), c));
        UI::Tap(c);
    }
    MenuProbe* probe = nullptr;
};

TEST_F(UiTest, AnchorsPlaceRectanglesInTheParent) {
    auto* corner = FindByPath("UI/corner")->GetComponent<RectTransform>();
    glm::vec2 c[4];
    corner->GetWorldCorners(c);
    // Top-right anchored, pivot top-right, 10 in from the right and 20 down from the top.
    EXPECT_FLOAT_EQ(c[2].x, 540 - 10);
    EXPECT_FLOAT_EQ(c[2].y, 960 - 20);
    EXPECT_FLOAT_EQ(c[0].x, 540 - 210);
    // On a screen of another shape the anchor follows the edge.
    Screen::SetSize(1080, 2400);
    Frame();
    corner->GetWorldCorners(c);
    float half = FindByPath("UI")->GetComponent<Canvas>()->size().y / 2;
    EXPECT_GT(half, 960.0f);
    EXPECT_NEAR(c[2].y, half - 20, 1e-3);
    EXPECT_EQ(corner->anchoredPosition(), glm::vec2(-10, -20));
    // Moving the transform (as a tween does) moves the anchored position with it.
    corner->transform().SetLocalPosition(corner->transform().localPosition() - glm::vec3(50, 0, 0));
    EXPECT_EQ(corner->anchoredPosition(), glm::vec2(-60, -20));
    // A size set from code holds from the next frame's sync on, each frame anew; the pivot
    // corner stays.
    Frame();
    corner->GetWorldCorners(c);
    const float right = c[2].x;
    for (float width : {300.0f, 120.0f}) {
        corner->sizeDelta.x = width;
        Frame();
        corner->GetWorldCorners(c);
        EXPECT_FLOAT_EQ(c[2].x - c[0].x, width);
        EXPECT_FLOAT_EQ(c[2].x, right);
    }
    // Corners are in the canvas's space: moving the canvas moves nothing in it.
    GameObject* ui = FindByPath("UI");
    ui->transform().SetLocalPosition({100, 50, 0});
    glm::vec2 moved[4];
    corner->GetWorldCorners(moved);
    EXPECT_NEAR(moved[2].x, c[2].x, 1e-3);
    EXPECT_NEAR(moved[2].y, c[2].y, 1e-3);
    // A canvas made for another reference size scales again.
    auto* canvas = ui->GetComponent<Canvas>();
    const float scale = canvas->scaleFactor();
    canvas->referenceResolution = {540, 960};
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), scale * 2);
}

// The layout pass keeps each canvas's objects and each rectangle's parent between frames; what
// changes under it (a widget added, moved to another parent, a parent's rectangle removed) must
// be laid out from the next frame on as if it had been there from the start.
TEST_F(UiTest, LayoutFollowsWidgetsAddedMovedAndRemoved) {
    auto placed = [](GameObject* go) { return glm::vec2(go->transform().localPosition()); };
    GameObject* late = CreateGameObject("late", FindByPath("UI"));
    auto* rt = late->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {1.0f, 1.0f};
    Frame();
    EXPECT_EQ(placed(late), glm::vec2(540, 960)) << "a widget made after the load is laid out";

    GameObject* corner = FindByPath("UI/corner");
    GameObject* play = FindByPath("UI/play");
    corner->SetParent(play);
    Frame();
    EXPECT_EQ(placed(corner), glm::vec2(200 - 10, 100 - 20)) << "anchored in the new parent's 400 x 200";
    // A settled parent resized from code: the child anchored to its corner follows.
    play->GetComponent<RectTransform>()->sizeDelta = {600, 300};
    Frame();
    EXPECT_EQ(placed(corner), glm::vec2(300 - 10, 150 - 20));

    play->SetActive(false);
    corner->GetComponent<RectTransform>()->sizeDelta = {50, 50};
    Frame();
    play->SetActive(true);
    Frame();
    EXPECT_EQ(placed(corner), glm::vec2(290, 130))
        << "an inactive branch is passed over, then laid out again";

    Destroy(play->GetComponent<RectTransform>());
    Frame();
    EXPECT_EQ(placed(corner), glm::vec2(540 - 10, 960 - 20))
        << "without the parent's rectangle, the screen's";
}

TEST_F(UiTest, TapsGoToTheFrontMostWidget) {
    // The left half of the button is clear; its right half lies under "cover".
    auto* play = FindByPath("UI/play")->GetComponent<RectTransform>();
    Canvas* canvas = FindByPath("UI")->GetComponent<Canvas>();
    UI::Tap(canvas->CanvasToScreen({-150, 0}));
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Play", "Screen 2"}));
    probe->calls.clear();
    EXPECT_EQ(UI::Tap(canvas->CanvasToScreen({150, 0})), nullptr) << "the cover takes the tap";
    EXPECT_TRUE(probe->calls.empty());
    FindByPath("UI/cover")->SetActive(false);
    UI::Tap(canvas->CanvasToScreen({150, 0}));
    EXPECT_EQ(probe->calls.size(), 2u);
    probe->calls.clear();
    play->GetComponent<Button>()->interactable = false;
    UI::Tap(canvas->CanvasToScreen({-150, 0}));
    EXPECT_TRUE(probe->calls.empty()) << "a button that is not interactable does nothing";
}

TEST_F(UiTest, ToggleSliderAndInputFieldPassTheirValues) {
    Click("UI/hard");
    Click("UI/hard");
    Canvas* canvas = FindByPath("UI")->GetComponent<Canvas>();
    UI::Tap(canvas->CanvasToScreen({200, 500}));  // three quarters along the slider
    auto* nick = FindByPath("UI/nick")->GetComponent<InputField>();
    Click("UI/nick");
    ASSERT_TRUE(nick->isFocused());
    nick->Type("Grasshopper");
    EXPECT_EQ(nick->text, "Grass") << "the limit counts characters";
    nick->Backspace();
    nick->Type("ü");
    Click("UI/hard");  // a tap elsewhere ends the edit
    EXPECT_FALSE(nick->isFocused());
    EXPECT_EQ(probe->calls,
              (std::vector<std::string>{"Hard on", "Hard off", "Volume 0.750000", "Name Grasü", "Hard on"}));
}

}  // namespace
}  // namespace mower
