// Right-to-left texts on screen: the dictionary still hands them out reversed (what labels hold
// and the runner reads), the labels draw the logical order, and placeholders and appended counts
// land where a reader of Arabic expects them. Driven through the real match scene and the real
// dictionary; the drawing side is the engine's own layout over the installed fonts.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/engine_fixture.h"
#include "engine/core/text/font_set.h"
#include "engine/core/text/glyph_atlas.h"
#include "engine/core/text/text_layout.h"
#include "engine/core/text/utf8.h"
#include "localization/Localizator.h"
#include "localization/LocalizeText.h"
#include "match/GameMain.h"
#include "platform/text_direction.h"
#include "platform/ui.h"
#include "progression/QuestManager.h"
#include "progression/Var.h"

namespace mower {
namespace {

class RightToLeftLabels : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Resources::SetRoot(std::string(MOWER_SOURCE_DIR) + "/resources");
        Resources::ClearCache();
        if (!Var::goPlayer) Var::Load();
        savedGames_ = Var::counterGame.value;
        savedTutorial_ = Var::tutorial.value;
        Var::counterGame.value = 0;
        Var::tutorial.value = 1;
        Localizator::InitilizeDictionary();
        ForgetReversedTexts();
    }
    void TearDown() override {
        Localizator::activeLanguage = "en";
        ForgetReversedTexts();
        EngineTest::TearDown();
        Var::counterGame.value = savedGames_;
        Var::tutorial.value = savedTutorial_;
    }
    // What the renderer draws for a label's text, left to right: one code point per cluster.
    static std::u32string Drawn(const std::string& labelText) {
        static FontSet* fonts = [] {
            auto* f = new FontSet();
            f->LoadConfigFile(std::string(MOWER_SOURCE_DIR) + "/resources/fonts.json");
            return f;
        }();
        static GlyphAtlas atlas(*fonts, 512, 512);
        TextLayout layout(*fonts, atlas);
        const std::string logical = LogicalOrderOf(labelText);
        const std::u32string cps = DecodeUtf8(logical);
        TextStyle style;
        style.fontSize = 30;
        style.language = "ar";
        const ShapedText& shaped = layout.Shape(logical, style, 0);
        std::u32string out;
        for (std::size_t i = 0; i < shaped.glyphs.size(); ++i) {
            if (i > 0 && shaped.glyphs[i].cluster == shaped.glyphs[i - 1].cluster) continue;
            out += cps[shaped.glyphs[i].cluster];
        }
        return out;
    }
    static bool HaveFonts() {
        return std::filesystem::exists("/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf");
    }

private:
    int savedGames_ = 0, savedTutorial_ = 0;
};

TEST_F(RightToLeftLabels, KillsCountSitsAtTheEndOfTheArabicLabel) {
    Localizator::activeLanguage = "ar";
    LoadNow("GameScreen");
    ASSERT_TRUE(GameMain::Instance);
    for (int i = 0; i < 12; ++i) GameMain::Instance->AddKill();
    const std::string prefix = Localizator::GetTextValue("kills", "ar");  // reversed, as handed out
    const std::string stored = GameMain::Instance->txtKilled->text;
    // The label's text is what it always was: the reversed word, then the count.
    EXPECT_EQ(stored, prefix + "12");
    EXPECT_EQ(LogicalOrderOf(stored), "الإقصاءات: 12");
    if (!HaveFonts()) GTEST_SKIP() << "Noto Arabic is not installed";
    // Drawn right to left: the word starts at the right edge, the count reads "12" at the left.
    const std::u32string drawn = Drawn(stored);
    ASSERT_GE(drawn.size(), 4u);
    EXPECT_EQ(EncodeUtf8(drawn.substr(0, 2)), "12");
    EXPECT_EQ(drawn.back(), U'\u0627');  // alef, the word's first letter
}

TEST_F(RightToLeftLabels, LocalizedLabelsKeepReversedTextsAndDrawThemInReadingOrder) {
    struct Case {
        const char* key;
        bool upperCase;
    };
    Localizator::activeLanguage = "ar";
    for (const Case& c : {Case{"tutorial.goal", false}, Case{"hud.level", true}, Case{"start", false}}) {
        GameObject* go = CreateGameObject("label");
        Text* label = go->AddComponent<Text>();
        LocalizeText* localize = go->AddComponent<LocalizeText>();
        localize->key = c.key;
        localize->upperCase = c.upperCase;
        localize->UpdateText();
        std::string logical = Localizator::_localizedTexts["ar"][c.key];
        EXPECT_EQ(label->text, Localizator::Reverse(logical)) << c.key;
        EXPECT_EQ(LogicalOrderOf(label->text), logical) << c.key;
    }
}

TEST_F(RightToLeftLabels, PlaceholdersAreFilledInReadingOrder) {
    struct Case {
        const char* language;
        std::string format;
        std::vector<std::string> args;
        std::string shown;    // what the label holds
        std::string logical;  // what it draws, in reading order
    };
    // "Collect {0} rank points" in Arabic; a placeholder past the list stays.
    const std::string collect = "اجمع {0} نقطة رتبة";
    const Case cases[] = {
        {"en", "Win {0} matches", {"12"}, "Win 12 matches", "Win 12 matches"},
        {"en", "{1} of {0}", {"3", "10"}, "10 of 3", "10 of 3"},
        {"en", "Play {0} {2}", {"5"}, "Play 5 {2}", "Play 5 {2}"},
        {"ar", collect, {"150"}, Localizator::Reverse("اجمع 150 نقطة رتبة"), "اجمع 150 نقطة رتبة"},
        // "{1} of {0}": each value in its own place, digits in their own order.
        {"ar", "{1} من {0}", {"3", "10"}, Localizator::Reverse("10 من 3"), "10 من 3"},
    };
    for (const Case& c : cases) {
        ForgetReversedTexts();
        Localizator::_localizedTexts[c.language]["test.format"] = c.format;
        const std::string handedOut = Localizator::GetTextValue("test.format", c.language);
        const std::string filled = Localizator::Format(handedOut, c.args);
        EXPECT_EQ(filled, c.shown) << c.format;
        EXPECT_EQ(LogicalOrderOf(filled), c.logical) << c.format;
    }
    // Filling the reversed placeholder by hand with the reversed value gives the same label
    // text, which draws right too, even though the filled text itself was never noted.
    ForgetReversedTexts();
    Localizator::_localizedTexts["ar"]["test.format"] = collect;
    std::string byHand = Localizator::GetTextValue("test.format", "ar");
    byHand.replace(byHand.find("}0{"), 3, Localizator::Reverse("150"));
    EXPECT_EQ(byHand, Localizator::Reverse("اجمع 150 نقطة رتبة"));
    EXPECT_EQ(LogicalOrderOf(byHand), "اجمع 150 نقطة رتبة");
}

TEST_F(RightToLeftLabels, QuestTasksReadRightInArabic) {
    Localizator::activeLanguage = "ar";
    for (int quest : {2, 7, 21}) {  // targets 150, 10, 2
        const std::string shown = QuestManager::TaskText(quest);
        const std::string logical = LogicalOrderOf(shown);
        // The target number appears once, in its own digit order, where the translator put {0}.
        std::string format = Localizator::_localizedTexts["ar"]["quest.task_" + std::to_string(quest)];
        const std::size_t at = format.find("{0}");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(logical.substr(0, at), format.substr(0, at)) << quest;
        const std::string tail = format.substr(at + 3);
        ASSERT_GT(logical.size(), at + tail.size()) << quest;
        const std::string number = logical.substr(at, logical.size() - at - tail.size());
        EXPECT_EQ(logical.substr(at + number.size()), tail) << quest;
        EXPECT_FALSE(number.empty());
        EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << quest << ": " << number;
        EXPECT_EQ(shown, Localizator::Reverse(logical)) << quest;
    }
}

TEST_F(RightToLeftLabels, TextsKeptFromAnEarlierRunDrawInReadingOrder) {
    // A reminder scheduled in an earlier run holds its reversed title; nothing has looked it up
    // in this run when it is shown.
    Localizator::InitilizeDictionary();
    const std::string logical = Localizator::_localizedTexts["ar"]["dailyGift.PushTitle"];
    ASSERT_FALSE(logical.empty());
    EXPECT_EQ(LogicalOrderOf(Localizator::Reverse(logical)), logical);
}

TEST(ReversedTexts, OnlyRightToLeftTextsAreRestored) {
    ForgetReversedTexts();
    NoteReversedText("olleh", "hello");  // no right-to-left letter: never a dictionary reversal
    NoteReversedText("12", "21");
    EXPECT_EQ(LogicalOrderOf("olleh"), "olleh");
    const std::string word = "\u05E9\u05DC\u05D5\u05DD";  // a Hebrew word
    const std::string reversed = Localizator::Reverse(word);
    NoteReversedText(reversed, word);
    EXPECT_EQ(LogicalOrderOf(reversed), word);
    EXPECT_EQ(LogicalOrderOf(reversed + " 3"), word + " 3");
    EXPECT_EQ(LogicalOrderOf("3 " + reversed), "3 " + word);
    EXPECT_EQ(LogicalOrderOf("plain text"), "plain text");
    // A text in reading order that only starts or ends like a reversed one stays as it is.
    EXPECT_EQ(LogicalOrderOf(reversed + "\u05D0"), reversed + "\u05D0");
    EXPECT_EQ(LogicalOrderOf("\u05D0" + reversed), "\u05D0" + reversed);
    ForgetReversedTexts();
    EXPECT_EQ(LogicalOrderOf(reversed), reversed);
}

}  // namespace
}  // namespace mower
