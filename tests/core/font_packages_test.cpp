// Faces that arrive after start (the browser's CJK packages): while a text's own face is on its
// way its characters take no room and draw nothing, the package is asked for once and only by
// a text in its language, and once it is in place the set loaded again draws every glyph. A
// package that cannot be had leaves visible boxes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/text/font_packages.h"
#include "engine/core/text/font_set.h"
#include "engine/core/text/glyph_atlas.h"
#include "engine/core/text/text_layout.h"

namespace mower {
namespace {

namespace fs = std::filesystem;

const std::string kLatin = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
const std::string kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

class FontPackagesTest : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kLatin) || !fs::exists(kCjk)) GTEST_SKIP() << "Noto fonts are not installed";
        dir_ = fs::temp_directory_path() / ("mower-font-packages-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "fonts");
        // A family no machine has, so only the package can bring the face.
        std::ofstream(dir_ / "fonts.json") << R"({"ui": [{"path": ")" << kLatin << R"("},
            {"family": "Mower Late Face", "style": "Regular", "lang": ["ja"],
             "file": "fonts/late.otf", "fetch": "ja"}]})";
        FontPackages::Reset();
    }
    void TearDown() override {
        FontPackages::Reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    // Lays the text out over a freshly loaded set, as the renderer does after each arrival.
    TextLayoutResult Lay(const std::string& text, const std::string& language) {
        fonts_ = std::make_unique<FontSet>();
        fonts_->LoadConfigFile((dir_ / "fonts.json").string());
        atlas_ = std::make_unique<GlyphAtlas>(*fonts_, 512, 512);
        TextLayout layout(*fonts_, *atlas_);
        TextStyle style;
        style.fontSize = 24;
        style.language = language;
        return layout.Layout(text, style, {0, 0});
    }
    void Arrive() { fs::create_symlink(kCjk, dir_ / "fonts" / "late.otf"); }

    fs::path dir_;
    std::unique_ptr<FontSet> fonts_;
    std::unique_ptr<GlyphAtlas> atlas_;
    std::vector<std::string> asked_;
};

TEST_F(FontPackagesTest, AJapaneseTextWaitsBlankForItsFaceThenDrawsEveryGlyph) {
    FontPackages::SetFetcher([this](const std::string& name) { asked_.push_back(name); });
    const std::string text = "Go こんにちは";

    const TextLayoutResult waiting = Lay(text, "ja");
    EXPECT_EQ(asked_, std::vector<std::string>{"ja"});
    EXPECT_EQ(waiting.missingGlyphs, 0);
    EXPECT_EQ(waiting.quads.size(), 2u);  // "Go"; the kana take no room yet
    EXPECT_TRUE(fonts_->Waiting(fonts_->FindGlyph(FontRole::Ui, U'こ', "ja").font));
    Lay(text, "ja");
    EXPECT_EQ(asked_.size(), 1u) << "asked once however often it is drawn";

    Arrive();
    FontPackages::Finished("ja", true);
    const TextLayoutResult arrived = Lay(text, "ja");
    EXPECT_EQ(arrived.missingGlyphs, 0);
    EXPECT_EQ(arrived.quads.size(), 7u);
    EXPECT_GT(arrived.size.x, waiting.size.x);
    EXPECT_EQ(fonts_->FontName(fonts_->FindGlyph(FontRole::Ui, U'こ', "ja").font),
              (dir_ / "fonts/late.otf").string());
    EXPECT_EQ(asked_.size(), 1u);
}

TEST_F(FontPackagesTest, OtherLanguagesNeverFetchAndShowBoxesForWhatTheirFacesLack) {
    FontPackages::SetFetcher([this](const std::string& name) { asked_.push_back(name); });
    const TextLayoutResult english = Lay("Go こ", "en");
    EXPECT_TRUE(asked_.empty()) << "a stray character must not fetch another language's face";
    EXPECT_EQ(english.missingGlyphs, 1);
}

TEST_F(FontPackagesTest, APackageThatFailsLeavesBoxesAndIsNotAskedAgain) {
    FontPackages::SetFetcher([this](const std::string& name) {
        asked_.push_back(name);
        FontPackages::Finished(name, false);  // e.g. the server answered 404
    });
    Lay("こんにちは", "ja");
    const TextLayoutResult after = Lay("こんにちは", "ja");
    EXPECT_EQ(after.missingGlyphs, 5);
    EXPECT_EQ(asked_.size(), 1u);
    EXPECT_EQ(FontPackages::StateOf("ja"), FontPackages::State::Failed);
    EXPECT_EQ(FontPackages::Describe(), "ja=failed");
}

TEST_F(FontPackagesTest, WithoutAFetcherTheEntryIsAnOrdinaryMissingFace) {
    // The desktop: nobody fetches, so nothing may wait (and draw blank) for ever.
    const TextLayoutResult r = Lay("こ", "ja");
    EXPECT_EQ(r.missingGlyphs, 1);
    EXPECT_FALSE(fonts_->Waiting(fonts_->FindGlyph(FontRole::Ui, U'こ', "ja").font));
}

}  // namespace
}  // namespace mower
