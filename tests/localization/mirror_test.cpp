// The HUD's level row reads from the right in right-to-left UI languages: the word "Level" on the
// right with its number to its left; left-to-right languages keep the scene's layout.
#include <gtest/gtest.h>

#include "app/run_mower.h"

namespace mower {
namespace {

TEST(MirrorRun, TheLevelRowFlipsOnlyForRightToLeftLanguages) {
    struct Case {
        const char* language;
        const char* caption;
        const char* number;
    };
    for (const Case& c : {Case{"English", "(22, 8)", "(172, 8)"}, Case{"Arabic", "(-22, 8)", "(-172, 8)"},
                          Case{"Japanese", "(22, 8)", "(172, 8)"}}) {
        SCOPED_TRACE(c.language);
        auto run = test::RunMower(
            "--headless --script -",
            std::string("language ") + c.language +
                "\nprefs set tutorial int 1\nscene GameScreen\n"
                "get GameUI/PlayerProgressLVL/background/caption RectTransform.anchoredPosition\n"
                "get GameUI/PlayerProgressLVL/background/lvl RectTransform.anchoredPosition\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(
            run.out,
            std::string("GameUI/PlayerProgressLVL/background/caption RectTransform.anchoredPosition = ") +
                c.caption + "\nGameUI/PlayerProgressLVL/background/lvl RectTransform.anchoredPosition = " +
                c.number + "\n");
    }
}

}  // namespace
}  // namespace mower
