// The message bar: one message at a time (a second one asked for while it shows is dropped, not
// queued), a new one after the first has gone, and a tap during the slide-in still ends hidden.
#include <gtest/gtest.h>

#include "core/engine_fixture.h"
#include "frontend/Snackbox.h"
#include "platform/gameobject.h"
#include "platform/ui.h"

namespace mower {
namespace {

class SnackboxTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        WriteScene("Bar", R"({"roots": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
            {"name": "Snackbox", "components": [{"type": "RectTransform"},
                {"type": "Snackbox", "timeMove": 0.3, "timeOut": 2.5}],
             "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]}]})");
        LoadNow("Bar");
        bar = Snackbox::Instance.Get();
        ASSERT_NE(bar, nullptr);
    }
    static void Wait(double seconds) { Frame(static_cast<int>(seconds * 60 + 0.5)); }
    glm::vec3 At() const { return bar->transform().localPosition(); }
    Snackbox* bar = nullptr;
};

TEST_F(SnackboxTest, ASecondMessageWhileOneShowsIsDroppedAndALaterOneShows) {
    EXPECT_EQ(bar->endPos, bar->startPos - glm::vec3(0, 100, 0));
    bar->ShowMessage("No video available", false, false);
    Wait(0.1);
    bar->ShowMessage("Something else", false, false);
    Wait(0.3);
    EXPECT_EQ(bar->_textMessage->text, "No video available");
    EXPECT_EQ(At(), bar->endPos);
    Wait(2.5);  // timed out and slid back
    EXPECT_FALSE(bar->isShowing);
    EXPECT_EQ(At(), bar->startPos);
    bar->ShowMessage("Again", false, false);
    Wait(0.4);
    EXPECT_TRUE(bar->isShowing);
    EXPECT_EQ(bar->_textMessage->text, "Again");
    EXPECT_EQ(At(), bar->endPos);
}

// A tap halfway into the slide-in starts the slide-out alongside it; the later one wins, so the
// bar rests hidden. The scheduled hide later finds nothing showing.
TEST_F(SnackboxTest, ATapDuringTheSlideInEndsHidden) {
    bar->ShowMessage("Hello", false, false);
    Wait(0.15);
    bar->onClickMessage();
    Wait(0.4);
    EXPECT_FALSE(bar->isShowing);
    EXPECT_EQ(At(), bar->startPos);
    Wait(3);
    EXPECT_EQ(At(), bar->startPos);
}

}  // namespace
}  // namespace mower
