// The browser's font subsets (tools/web/subset_fonts.py) against the game's own texts: every
// text of every language, plain, bold and upper-cased, finds all its glyphs in the subsets, and
// shaping Arabic, Japanese, Thai and Hindi over a subset gives what the whole face gives (the
// same clusters and positions, and glyphs of the same outline, since glyph ids are renumbered).
// Run by `ctest -L fonts`, which makes the subsets first and names their folder in
// MOWER_FONT_SUBSETS; skipped elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/text/font_set.h"
#include "engine/core/text/glyph_atlas.h"
#include "engine/core/text/text_layout.h"
#include "match/GameMain.h"

namespace mower {
namespace {

namespace fs = std::filesystem;

struct GameText {
    std::string text, language;  // "" for texts shown whatever the device's language
};

nlohmann::json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

void SceneTexts(const nlohmann::json& node, std::vector<GameText>& out) {
    if (node.is_object()) {
        if (node.contains("text") && node["text"].is_string())
            out.push_back(
                {node["text"].get<std::string>(), node.contains("language") && node["language"].is_string()
                                                      ? NormalizeLanguage(node["language"].get<std::string>())
                                                      : ""});
        for (const auto& [key, value] : node.items()) SceneTexts(value, out);
    } else if (node.is_array()) {
        for (const auto& value : node) SceneTexts(value, out);
    }
}

// What the game draws, read from its own resources and code.
std::vector<GameText> AllGameTexts() {
    const fs::path res = fs::path(MOWER_SOURCE_DIR) / "resources";
    std::vector<GameText> out;
    // English is shown for every device language without texts of its own (Korean, Thai...).
    const std::vector<std::string> englishShownIn = {"", "ko", "zh-Hans", "th", "hi", "he", "fa"};
    const nlohmann::json locales = ReadJson(res / "locales.json");
    const nlohmann::json privacy = ReadJson(res / "privacy_texts.json");
    for (const auto& [code, texts] : locales.items()) {
        for (const auto& [key, value] : texts.items()) {
            if (!value.is_string()) continue;
            if (code == "en")
                for (const std::string& l : englishShownIn) out.push_back({value.get<std::string>(), l});
            else
                out.push_back({value.get<std::string>(), NormalizeLanguage(code)});
        }
    }
    for (const auto& [name, texts] : privacy["languages"].items())
        for (const auto& [key, value] : texts.items())
            if (value.is_string()) out.push_back({value.get<std::string>(), NormalizeLanguage(name)});
    for (const auto& entry : fs::recursive_directory_iterator(res)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".json" || name == "locales.json" || name == "privacy_texts.json")
            continue;
        SceneTexts(ReadJson(entry.path()), out);
    }
    for (const std::string& bot : GameMain::NicknameTable()) out.push_back({bot, ""});
    // What code composes: popups, the timer, percentages, places, the Russian download label.
    for (const char* composed : {"+1", "+250", "0:59", "12:05", "100%", "x2", "#1", "Скачать"})
        for (const char* l : {"", "ja", "ar", "zh-Hant"}) out.push_back({composed, l});
    return out;
}

class FontSubsets : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* dir = std::getenv("MOWER_FONT_SUBSETS");
        if (!dir) return;
        // The page's layout: resources/fonts.json beside fonts/ holding every subset.
        root_ = new fs::path(fs::path(dir) / "as-served");
        fs::remove_all(*root_);
        fs::create_directories(*root_ / "fonts");
        for (const char* part : {"base/fonts", "fetch/fonts"}) {
            if (!fs::is_directory(fs::path(dir) / part)) continue;
            for (const auto& f : fs::directory_iterator(fs::path(dir) / part))
                if (f.path().extension() != ".json")
                    fs::copy_file(f.path(), *root_ / "fonts" / f.path().filename());
        }
        fs::copy_file(fs::path(MOWER_SOURCE_DIR) / "resources/fonts.json", *root_ / "fonts.json");
        subset_ = new FontSet();
        subset_->LoadConfigFile((*root_ / "fonts.json").string());
        // The whole installed faces, as the desktop finds them.
        whole_ = new FontSet();
        whole_->LoadConfigFile(std::string(MOWER_SOURCE_DIR) + "/resources/fonts.json");
    }
    static void TearDownTestSuite() {
        delete subset_;
        delete whole_;
        delete root_;
        subset_ = whole_ = nullptr;
        root_ = nullptr;
    }
    void SetUp() override {
        if (!root_) GTEST_SKIP() << "run by `ctest -L fonts`, which makes the subsets first";
        ASSERT_TRUE(fs::exists(*root_ / "fonts/NotoSans-Regular.ttf")) << "no subsets in " << *root_;
    }
    static TextStyle Style(const std::string& language, FontRole role = FontRole::Ui, bool upper = false) {
        TextStyle s;
        s.fontSize = 32;
        s.language = language;
        s.role = role;
        s.upperCase = upper;
        return s;
    }
    static fs::path* root_;
    static FontSet* subset_;
    static FontSet* whole_;
};
fs::path* FontSubsets::root_ = nullptr;
FontSet* FontSubsets::subset_ = nullptr;
FontSet* FontSubsets::whole_ = nullptr;

TEST_F(FontSubsets, EveryTextOfEveryLanguageFindsAllItsGlyphs) {
    GlyphAtlas atlas(*subset_, 2048, 2048);
    TextLayout layout(*subset_, atlas);
    const std::vector<GameText> texts = AllGameTexts();
    ASSERT_GT(texts.size(), 1000u);
    std::set<std::string> failures;
    std::set<int> fontsUsed;
    for (const GameText& t : texts) {
        for (FontRole role : {FontRole::Ui, FontRole::Bold}) {
            for (bool upper : {false, true}) {
                const ShapedText& shaped = layout.Shape(t.text, Style(t.language, role, upper), 0);
                for (const PlacedGlyph& g : shaped.glyphs) {
                    fontsUsed.insert(g.font);
                    if (g.glyph == 0 && !g.blank)
                        failures.insert("[" + t.language + (upper ? " upper" : "") +
                                        (role == FontRole::Bold ? " bold" : "") + "] " + t.text);
                }
            }
        }
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " texts draw a missing glyph, e.g. "
                                  << *failures.begin();
    // Every glyph came from a subset, never from an installed face found instead.
    for (int font : fontsUsed)
        EXPECT_EQ(subset_->FontName(font).rfind(root_->string(), 0), 0u) << subset_->FontName(font);
    EXPECT_GE(fontsUsed.size(), 12u) << "Latin, Arabic, Hebrew, Thai, Devanagari, CJK, icons, in two weights";
}

TEST_F(FontSubsets, ShapingOverASubsetGivesWhatTheWholeFaceGives) {
    GlyphAtlas subsetAtlas(*subset_, 512, 512), wholeAtlas(*whole_, 512, 512);
    TextLayout small(*subset_, subsetAtlas), whole(*whole_, wholeAtlas);
    // The same outline: the rasterized coverage of the two glyphs, compared once per pair.
    std::map<std::pair<std::uint64_t, std::uint64_t>, bool> same;
    const auto sameOutline = [&](const PlacedGlyph& a, const PlacedGlyph& b) {
        const auto key =
            std::make_pair((std::uint64_t(a.font) << 32) | a.glyph, (std::uint64_t(b.font) << 32) | b.glyph);
        if (auto it = same.find(key); it != same.end()) return it->second;
        const GlyphBox ba = subset_->BitmapBox(a.font, a.glyph, 24),
                       bb = whole_->BitmapBox(b.font, b.glyph, 24);
        bool equal = ba.x0 == bb.x0 && ba.y0 == bb.y0 && ba.x1 == bb.x1 && ba.y1 == bb.y1;
        if (equal && ba.Width() > 0 && ba.Height() > 0) {
            std::vector<std::uint8_t> pa(std::size_t(ba.Width() * ba.Height())), pb(pa.size());
            subset_->Rasterize(a.font, a.glyph, 24, pa.data(), ba.Width(), ba.Height(), ba.Width());
            whole_->Rasterize(b.font, b.glyph, 24, pb.data(), bb.Width(), bb.Height(), bb.Width());
            equal = pa == pb;
        }
        return same[key] = equal;
    };
    std::map<std::string, int> compared;
    for (const GameText& t : AllGameTexts()) {
        if (t.language != "ar" && t.language != "ja" && t.language != "th" && t.language != "hi") continue;
        for (FontRole role : {FontRole::Ui, FontRole::Bold}) {
            const ShapedText a = small.Shape(t.text, Style(t.language, role), 0);
            const ShapedText& b = whole.Shape(t.text, Style(t.language, role), 0);
            ASSERT_EQ(a.glyphs.size(), b.glyphs.size()) << t.language << ": " << t.text;
            for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
                const PlacedGlyph &ga = a.glyphs[i], &gb = b.glyphs[i];
                ASSERT_EQ(ga.cluster, gb.cluster) << t.text << " glyph " << i;
                ASSERT_FLOAT_EQ(ga.x, gb.x) << t.text << " glyph " << i;
                ASSERT_FLOAT_EQ(ga.y, gb.y) << t.text << " glyph " << i;
                ASSERT_NE(ga.glyph, 0u) << t.text << " glyph " << i;
                ASSERT_TRUE(sameOutline(ga, gb)) << t.language << ": " << t.text << " glyph " << i;
            }
            ++compared[t.language];
        }
    }
    // Joining forms, conjuncts and marks were all in play.
    for (const char* language : {"ar", "ja", "th", "hi"}) EXPECT_GE(compared[language], 16) << language;
}

}  // namespace
}  // namespace mower
