// UI texts: the device-language table, lookups without fallback, right-to-left reversal by
// 16-bit units, the dictionary's failure modes, and labels in a real scene taking their texts.
#include <gtest/gtest.h>

#include "app/run_mower.h"
#include "core/engine_fixture.h"
#include "localization/LocalizationManager.h"
#include "localization/Localizator.h"
#include "localization/LocalizeText.h"
#include "platform/app.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace mower {
namespace {

// Each entry feeds one case: "count" is a number, "ar" mixes Arabic letters with digits and Latin,
// "onlyHere" exists in Russian alone, and "vi" is a string where an object belongs. The order en,
// ar, ru, vi matters too, because a test compares it with the parsed order.
const char* kLocales = R"({
  "en": {"Language": "English", "start": "Go!", "kills": "Kills: ", "count": 5},
  "ar": {"Language": "العربية", "start": "انطلق 12 go"},
  "ru": {"Language": "Русский", "start": "Старт!", "onlyHere": "тут"},
  "vi": "not an object"
})";

// Gives each test a freshly parsed small dictionary. The dictionary and the installed device are
// global state, so whatever a test changes in them has to be undone in TearDown.
class LocalizatorTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        WriteResource("locales.json", kLocales);
        Localizator::InitilizeDictionary();
        // The result is dropped on purpose: lines logged during set-up must not satisfy a test's
        // later LogHas checks.
        Log::TakeCaptured();
    }
    void TearDown() override {
        Localizator::Clear();
        // A default device replaces one that SetDeviceLanguage may have installed, so its language
        // does not reach the next test.
        Application::Install(std::make_unique<HeadlessDevice>());
        EngineTest::TearDown();
    }
    // The language is set before Install because the device's ownership moves there. Tests follow
    // this with a scene load or AutoChange, which bring the new language into Localizator.
    static void SetDeviceLanguage(const std::string& name) {
        auto device = std::make_unique<HeadlessDevice>();
        device->language = name;
        Application::Install(std::move(device));
    }
};

struct LanguageCase {
    const char* device;
    const char* code;
};

// Built on the plain GoogleTest base, not on EngineTest, so the mapping is checked with no
// dictionary loaded by the fixture.
class LanguageChoice : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageChoice, MapsTheDeviceLanguageToADictionaryCode) {
    EXPECT_EQ(LocalizationManager::CodeForLanguage(GetParam().device), GetParam().code);
}

// Hebrew, Unknown, the empty name and ChineseSimplified all come out as "en"; of the two Chinese
// names only ChineseTraditional leads to "cn".
INSTANTIATE_TEST_SUITE_P(Table, LanguageChoice,
                         ::testing::Values(LanguageCase{"Arabic", "ar"}, LanguageCase{"French", "fr"},
                                           LanguageCase{"German", "de"}, LanguageCase{"Indonesian", "id"},
                                           LanguageCase{"Japanese", "ja"}, LanguageCase{"Polish", "pl"},
                                           LanguageCase{"Portuguese", "pt"}, LanguageCase{"Russian", "ru"},
                                           LanguageCase{"Spanish", "es"}, LanguageCase{"Vietnamese", "vi"},
                                           LanguageCase{"ChineseTraditional", "cn"},
                                           LanguageCase{"ChineseSimplified", "en"},
                                           LanguageCase{"English", "en"}, LanguageCase{"Hebrew", "en"},
                                           LanguageCase{"Unknown", "en"}, LanguageCase{"", "en"}));

struct ReverseCase {
    // Becomes the suffix of the generated test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    const char* in;
    const char* out;
};

class Reversal : public ::testing::TestWithParam<ReverseCase> {};

TEST_P(Reversal, ReversesSixteenBitUnits) {
    EXPECT_EQ(Localizator::Reverse(GetParam().in), GetParam().out);
}

// The emoji is the pair D83D DE00; swapped to DE00 D83D, each half stands alone and turns into its
// own U+FFFD, hence two of them. The broken input is split into two literals because "\xFFb" would
// be read as one longer hex escape.
INSTANTIATE_TEST_SUITE_P(
    Table, Reversal,
    ::testing::Values(ReverseCase{"empty", "", ""}, ReverseCase{"one", "a", "a"},
                      ReverseCase{"latin", "abc", "cba"},
                      ReverseCase{"digits_and_words", "فوز 120 win", "niw 021 زوف"},
                      ReverseCase{"two_byte_units", "éа", "аé"},
                      // A pair of units is reversed too; the halves no longer form a character.
                      ReverseCase{"surrogate_pair", "x\U0001F600", "\uFFFD\uFFFDx"},
                      ReverseCase{"broken_utf8",
                                  "a\xFF"
                                  "b",
                                  "b\uFFFDa"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalizatorTest, LooksUpInTheActiveLanguageWithoutFallback) {
    EXPECT_EQ(Localizator::GetTextValue("start"), "Go!");
    EXPECT_EQ(Localizator::GetTextValue("count"), "5")
        << "a member that is not a text is taken as its text form";
    // Assigning the static is enough to switch: lookups read it on each call, with no reload.
    Localizator::activeLanguage = "ru";
    EXPECT_EQ(Localizator::GetTextValue("start"), "Старт!");
    EXPECT_EQ(Localizator::GetTextValue("kills"), "") << "no English fallback";
    EXPECT_TRUE(LogHas(Log::TakeCaptured(), "kills"));
    // An explicit language wins over the active one: Russian is active and has this key, yet
    // asking for "en" finds nothing.
    EXPECT_EQ(Localizator::GetTextValue("onlyHere", "en"), "");
    EXPECT_EQ(Localizator::GetTextValue("start", "xx"), "");
    // The whole text is reversed, not just its Arabic part: "12" comes out as "21" and "go" as
    // "og".
    EXPECT_EQ(Localizator::GetTextValue("start", "ar"), "og 21 قلطنا");
    EXPECT_EQ(Localizator::GetTextValue("Language", "vi"), "")
        << "a language that is not an object has no texts";
}

TEST_F(LocalizatorTest, LanguagesComeInFileOrderWithUpperCaseNames) {
    // File order differs from sorted order, which would put "ar" first. "vi" is listed even though
    // its value is unusable.
    EXPECT_EQ(Localizator::languageCodes, (std::vector<std::string>{"en", "ar", "ru", "vi"}));
    std::vector<std::string> names = Localizator::GetLanguages();
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "ENGLISH");
    EXPECT_EQ(names[1], Localizator::Reverse("العربية"));
    // Upper-casing has to work beyond ASCII.
    EXPECT_EQ(names[2], "РУССКИЙ");
    // A language without a name still takes its slot, so names and languageCodes stay aligned by
    // index.
    EXPECT_EQ(names[3], "");
}

TEST_F(LocalizatorTest, ABrokenOrMissingDictionaryLogsAndAnswersEmpty) {
    // Cut off after the comma. The complete "en" part before it is not kept, so the lookup below
    // answers empty.
    WriteResource("locales.json", R"({"en": {"start": "Go!"},)");
    Localizator::InitilizeDictionary();
    auto lines = Log::TakeCaptured();
    EXPECT_TRUE(LogHas(lines, "locales.json"));
    EXPECT_EQ(Localizator::GetTextValue("start"), "");
    std::filesystem::remove(dir_ / "locales.json");
    Localizator::InitilizeDictionary();
    EXPECT_TRUE(LogHas(Log::TakeCaptured(), "no text dictionary"));
    // Valid JSON this time, but its root is an array, so no language codes come out of it.
    WriteResource("locales.json", R"(["en"])");
    Localizator::InitilizeDictionary();
    EXPECT_TRUE(Localizator::languageCodes.empty());
}

// The labels cover an upper-cased key, a missing key, an inactive object and a TextMesh outside
// the canvas. The LocalizationManager object ties the scene to the device language.
const char* kLabels = R"({"roots": [
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "start", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "designed"},
                                     {"type": "LocalizeText", "key": "start", "upperCase": true}]},
    {"name": "fixed", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "designed"},
                                     {"type": "LocalizeText"}]},
    {"name": "later", "active": false, "components": [{"type": "RectTransform"}, {"type": "Text"},
                                     {"type": "LocalizeText", "key": "start"}]}
  ]},
  {"name": "Sign", "components": [{"type": "TextMesh", "text": "x"}, {"type": "LocalizeText", "key": "start"}]},
  {"name": "Language", "components": [{"type": "LocalizationManager"}]}
]})";

TEST_F(LocalizatorTest, LabelsTakeTheDeviceLanguageWhenShown) {
    // Must come before the load, since the language is picked while the scene starts.
    SetDeviceLanguage("Russian");
    WriteScene("Labels", kLabels);
    LoadNow("Labels");
    EXPECT_EQ(Localizator::activeLanguage, "ru");
    EXPECT_EQ(FindByPath("UI/start")->GetComponent<Text>()->text, "СТАРТ!");
    EXPECT_EQ(FindByPath("UI/fixed")->GetComponent<Text>()->text, "designed")
        << "an empty key keeps the scene's text";
    EXPECT_EQ(FindByPath("Sign")->GetComponent<TextMesh>()->text, "Старт!");

    // Inactive labels miss the refresh and catch up when they are shown.
    GameObject* later = FindByPath("UI")->Find("later");
    // Empty because the scene gives this label no text of its own and the refresh passed it by.
    EXPECT_EQ(later->GetComponent<Text>()->text, "");
    later->SetActive(true);
    EXPECT_EQ(later->GetComponent<Text>()->text, "Старт!");

    SetDeviceLanguage("Arabic");
    // Switches language within the running scene: labels already shown are refreshed without a
    // reload.
    LocalizationManager::AutoChange();
    EXPECT_EQ(later->GetComponent<Text>()->text, "og 21 قلطنا");
}

// A real start in the program: the shipped dictionary, the device language, the runner's `get`.
TEST(LocalizationRun, TheFirstSceneStartsInTheDeviceLanguage) {
    // The first `get` shows "en" before the script changes the language; after `language Polish`
    // and loading Entry, the second shows "pl". The last one pins the shipped dictionary's twelve
    // codes in file order.
    auto run = test::RunMower("--headless --script -",
                              "get Localizator.activeLanguage\nlanguage Polish\nscene Entry\n"
                              "get Localizator.activeLanguage\nget Localizator.languageCodes\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "Localizator.activeLanguage = en\nLocalizator.activeLanguage = pl\n"
              "Localizator.languageCodes = [en, ar, fr, de, id, ja, pl, pt, ru, es, vi, cn]\n");
}

}  // namespace
}  // namespace mower
