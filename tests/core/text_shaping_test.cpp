// Text that reads right in every script: shaping against HarfBuzz's own reference output
// (tests/core/data/shaping.json, made once with hb-shape), bidirectional order on the standard's
// cases that matter, Unicode line breaking (Japanese words, numbers with units, Thai clusters),
// the Han face by language, and the shaped-text cache giving what a fresh shaping gives.
// Tests that need the installed fonts skip themselves on a machine without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/text/bidi.h"
#include "engine/core/text/font_set.h"
#include "engine/core/text/glyph_atlas.h"
#include "engine/core/text/line_break.h"
#include "engine/core/text/text_layout.h"
#include "engine/core/text/utf8.h"

namespace mower {
namespace {

namespace fs = std::filesystem;

const std::string kNotoRegular = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

class Shaping : public testing::Test {
protected:
    static void SetUpTestSuite() {
        fonts_ = new FontSet();
        fonts_->LoadConfigFile(std::string(MOWER_SOURCE_DIR) + "/resources/fonts.json");
        atlas_ = new GlyphAtlas(*fonts_, 1024, 1024);
    }
    static void TearDownTestSuite() {
        delete atlas_;
        delete fonts_;
    }
    void SetUp() override {
        if (!fs::exists(kNotoRegular)) GTEST_SKIP() << "Noto fonts are not installed";
        layout_ = std::make_unique<TextLayout>(*fonts_, *atlas_);
    }
    static TextStyle Style(float size, std::string language = {}) {
        TextStyle s;
        s.fontSize = size;
        s.language = std::move(language);
        return s;
    }
    // The code points of each line in the order they are drawn, left to right (one entry per
    // glyph cluster: its first code point).
    static std::vector<std::u32string> DrawnLines(const ShapedText& shaped, const std::u32string& text) {
        std::vector<std::u32string> out;
        for (const ShapedLine& line : shaped.lines) {
            std::u32string drawn;
            for (std::size_t i = line.begin; i < line.end; ++i) {
                const std::uint32_t c = shaped.glyphs[i].cluster;
                if (i > line.begin && shaped.glyphs[i - 1].cluster == c) continue;
                drawn += text[c];
            }
            out.push_back(drawn);
        }
        return out;
    }
    static FontSet* fonts_;
    static GlyphAtlas* atlas_;
    std::unique_ptr<TextLayout> layout_;
};
FontSet* Shaping::fonts_ = nullptr;
GlyphAtlas* Shaping::atlas_ = nullptr;

TEST_F(Shaping, GlyphsAndClustersMatchHarfBuzzsReferenceForEachScript) {
    std::ifstream in(std::string(MOWER_SOURCE_DIR) + "/tests/core/data/shaping.json");
    ASSERT_TRUE(in);
    const nlohmann::json doc = nlohmann::json::parse(in);
    for (const nlohmann::json& c : doc["cases"]) {
        const std::string name = c["name"], file = c["file"], text = c["text"];
        if (!fs::exists(file)) {
            std::cout << "  (no " << file << ": " << name << " not checked)\n";
            continue;
        }
        const int face = c["face"];
        const std::string language = NormalizeLanguage(c["lang"].get<std::string>());
        const std::string fontName = face ? file + "#" + std::to_string(face) : file;
        // A size of one em per font unit: positions come out in font units, as hb-shape prints.
        const FontGlyph first = fonts_->FindGlyph(FontRole::Ui, DecodeUtf8(text)[0], language);
        ASSERT_EQ(fonts_->FontName(first.font), fontName) << name;
        const float unitsPerEm = 1.0f / fonts_->UnitScale(first.font, 1.0f);
        const ShapedText& shaped = layout_->Shape(text, Style(unitsPerEm, language), 0);
        ASSERT_EQ(shaped.lines.size(), 1u) << name;

        const auto& want = c["glyphs"];
        ASSERT_EQ(shaped.glyphs.size(), want.size()) << name;
        float pen = 0;
        int notNominal = 0;
        for (std::size_t i = 0; i < want.size(); ++i) {
            const PlacedGlyph& g = shaped.glyphs[i];
            EXPECT_EQ(fonts_->FontName(g.font), fontName) << name << " glyph " << i;
            EXPECT_EQ(g.glyph, want[i][0].get<std::uint32_t>()) << name << " glyph " << i;
            EXPECT_EQ(g.cluster, want[i][1].get<std::uint32_t>()) << name << " glyph " << i;
            EXPECT_NEAR(g.advance, want[i][2].get<float>(), 0.05f) << name << " glyph " << i;
            EXPECT_NEAR(g.x - pen, want[i][3].get<float>(), 0.05f) << name << " glyph " << i;
            EXPECT_NEAR(-g.y, want[i][4].get<float>(), 0.05f) << name << " glyph " << i;
            pen += g.advance;
            const char32_t source = DecodeUtf8(text)[g.cluster];
            notNominal += g.glyph != fonts_->FindGlyph(FontRole::Ui, source, language).glyph;
        }
        // Joining, conjuncts and mark placement all replace or move the plain cmap glyphs.
        if (name.find("Latin") == std::string::npos && name.find("Japanese") == std::string::npos &&
            name.find("Hebrew") == std::string::npos)
            EXPECT_GT(notNominal, 0) << name << " was drawn letter by letter";
    }
}

// Display order of a paragraph by the bidi levels and rule L2, one code point per entry.
std::u32string Visual(const std::u32string& logical, int* paragraphLevel = nullptr) {
    std::vector<std::uint8_t> levels;
    const int level = ResolveBidiLevels(logical, levels);
    if (paragraphLevel) *paragraphLevel = level;
    std::vector<int> order;
    ReorderByLevels(levels, order);
    std::u32string out;
    for (int i : order) out += logical[std::size_t(i)];
    return out;
}

TEST(Bidi, ResolvesAndReordersTheCasesOurTextsHave) {
    struct Case {
        const char* name;
        std::u32string logical, visual;
        int level;
    };
    // Hebrew letters keep the cases readable: א=U+05D0 ב=U+05D1 ג=U+05D2.
    const Case cases[] = {
        {"Latin alone", U"abc def", U"abc def", 0},
        {"right-to-left alone", U"\u05D0\u05D1\u05D2", U"\u05D2\u05D1\u05D0", 1},
        {"a number stays left to right at the end", U"\u05D0\u05D1: 12", U"12 :\u05D1\u05D0", 1},
        {"digits first, letters decide the paragraph", U"12 \u05D0\u05D1", U"\u05D1\u05D0 12", 1},
        {"a Latin word inside keeps its order", U"\u05D0 abc def \u05D1", U"\u05D1 abc def \u05D0", 1},
        {"right-to-left inside Latin", U"go \u05D0\u05D1 now", U"go \u05D1\u05D0 now", 0},
        {"a number with a separator", U"\u05D0 1,234.5", U"1,234.5 \u05D0", 1},
        {"Arabic digits are numbers too", U"\u0627 \u0661\u0662", U"\u0661\u0662 \u0627", 1},
        {"no strong letter: left to right", U"12:30", U"12:30", 0},
        // The pair takes the paragraph's direction; the shaper then draws each bracket mirrored.
        {"brackets around a Latin word", U"\u05D0(b)\u05D1", U"\u05D1)b(\u05D0", 1},
        {"explicit right-to-left mark", U"\u200F12 ab", U"ab 12\u200F", 1},
        {"isolate keeps a Latin name whole", U"\u05D0 \u2066ab \u05D1\u2069 \u05D2",
         U"\u05D2 \u2069ab \u05D1\u2066 \u05D0", 1},
    };
    for (const Case& c : cases) {
        int level = -1;
        // Controls have no place of their own on screen; compare without them where they sit.
        EXPECT_EQ(EncodeUtf8(Visual(c.logical, &level)), EncodeUtf8(c.visual)) << c.name;
        EXPECT_EQ(level, c.level) << c.name;
    }
}

TEST_F(Shaping, RightToLeftParagraphsBreakInReadingOrderAndAlignRight) {
    // "Cut the grass, grow your mower and knock out the smaller mowers!"
    const std::string text = "قص العشب وكبّر جزازتك وأقصِ الجزازات الأصغر!";
    const std::u32string cps = DecodeUtf8(text);
    const TextStyle style = Style(32, "ar");
    const float full = layout_->Measure(text, style, 0).x;
    const ShapedText& shaped = layout_->Shape(text, style, full * 0.6f);
    ASSERT_EQ(shaped.lines.size(), 2u);
    const std::vector<std::u32string> drawn = DrawnLines(shaped, cps);
    // The first line holds the first words, drawn from the right: its rightmost glyph is the
    // text's first letter, and the exclamation mark ends the second line at its left.
    EXPECT_EQ(drawn[0].back(), cps.front());
    EXPECT_EQ(drawn[1].front(), U'!');
    EXPECT_TRUE(shaped.lines[0].rightToLeft);
    std::uint32_t lastOfFirst = 0, firstOfSecond = 0xFFFFFFFF;
    for (std::size_t i = shaped.lines[0].begin; i < shaped.lines[0].end; ++i)
        lastOfFirst = std::max(lastOfFirst, shaped.glyphs[i].cluster);
    for (std::size_t i = shaped.lines[1].begin; i < shaped.lines[1].end; ++i)
        firstOfSecond = std::min(firstOfSecond, shaped.glyphs[i].cluster);
    EXPECT_LT(lastOfFirst, firstOfSecond);

    // A label aligned "left" in the scene lays a right-to-left paragraph against its right edge.
    TextStyle left = style;
    left.alignH = TextAlignH::Left;
    const TextLayoutResult r = layout_->Layout(text, left, {full * 0.6f, 200});
    float maxX = 0;
    for (const GlyphQuad& q : r.quads) maxX = std::max(maxX, q.x1);
    EXPECT_NEAR(maxX, full * 0.6f, 6.0f);
}

TEST_F(Shaping, BracketsInRightToLeftTextAreDrawnMirrored) {
    const std::string text = "\u05D0(b)\u05D1";
    const ShapedText& shaped = layout_->Shape(text, Style(30), 0);
    ASSERT_EQ(shaped.glyphs.size(), 5u);
    // Drawn left to right: ב, then the closing bracket's place showing an opening one, b, ...
    const PlacedGlyph& left = shaped.glyphs[1];
    const PlacedGlyph& right = shaped.glyphs[3];
    EXPECT_EQ(left.cluster, 3u);
    EXPECT_EQ(right.cluster, 1u);
    EXPECT_EQ(left.glyph, fonts_->FindGlyph(FontRole::Ui, U'(').glyph);
    EXPECT_EQ(right.glyph, fonts_->FindGlyph(FontRole::Ui, U')').glyph);
}

TEST_F(Shaping, LinesBreakWhereTheRulesAllowAndNeverInsideAWordOrCluster) {
    struct Case {
        const char* name;
        std::string text;
        std::string language;
        float widthInEms;
        std::vector<std::string> lines;  // the logical text of each line, trailing spaces dropped
    };
    const Case cases[] = {
        // 小さい芝刈り機を倒そう! : "lawn mower" (芝刈り機) moves down whole.
        {"Japanese word kept whole",
         "小さい芝刈り機を倒そう！",
         "ja",
         5.5f,
         {"小さい", "芝刈り機を", "倒そう！"}},
        {"Japanese loan words part after a long vowel",
         "ビギナーミッション",
         "ja",
         5.5f,
         {"ビギナー", "ミッション"}},
        {"Japanese phrases",
         "草を刈って大きくなり、小さい芝刈り機を倒そう！",
         "ja",
         11.5f,
         {"草を刈って大きくなり、", "小さい芝刈り機を", "倒そう！"}},
        {"Chinese may break between any two characters",
         "我们尊重您的隐私",
         "zh-Hans",
         5.2f,
         {"我们尊重您", "的隐私"}},
        {"a number keeps its unit and sign",
         "Cut 100% of 25kg now",
         "en",
         3.2f,
         {"Cut", "100%", "of", "25kg", "now"}},
        {"a unit after a space stays with its number",
         "Drive 10 km now",
         "en",
         3.5f,
         {"Drive", "10 km", "now"}},
        {"a longer word after a number is no unit", "Win 3 matches", "en", 4.6f, {"Win 3", "matches"}},
        {"an overlong Thai word breaks between clusters", "เป็นส่วนตัวเราเคารพ", "th", 1.6f, {}},
    };
    for (const Case& c : cases) {
        const TextStyle style = Style(40, c.language);
        const ShapedText& shaped = layout_->Shape(c.text, style, c.widthInEms * 40);
        const std::u32string cps = DecodeUtf8(c.text);
        std::vector<std::string> lines;
        for (const ShapedLine& line : shaped.lines) {
            std::uint32_t lo = 0xFFFFFFFF, hi = 0;
            for (std::size_t i = line.begin; i < line.end; ++i) {
                lo = std::min(lo, shaped.glyphs[i].cluster);
                hi = std::max(hi, shaped.glyphs[i].cluster);
            }
            if (lo > hi) continue;
            // The line runs to the next line's first code point.
            std::size_t end = hi + 1;
            while (end < cps.size() && (ClassifyChar(cps[end]) != CharKind::BreakSpace) &&
                   IsCombiningMark(cps[end]))
                ++end;
            lines.push_back(EncodeUtf8(cps.substr(lo, end - lo)));
        }
        if (!c.lines.empty()) {
            EXPECT_EQ(lines, c.lines) << c.name;
        } else {
            ASSERT_GT(lines.size(), 1u) << c.name;
            for (const std::string& line : lines) {
                const std::u32string l = DecodeUtf8(line);
                EXPECT_FALSE(IsCombiningMark(l.front())) << c.name << ": a line starts with a mark";
                EXPECT_FALSE(l.back() >= 0x0E40 && l.back() <= 0x0E44)
                    << c.name << ": a line ends on a leading vowel";
            }
        }
    }
}

TEST(LineBreaks, FollowTheUnicodeRules) {
    std::vector<LineBreak> b;
    FindLineBreaks(U"ab 10% 5kg", "en", b);
    EXPECT_EQ(b[3], LineBreak::Preferred);                       // after the space
    EXPECT_EQ(b[5], LineBreak::None);                            // 10|%
    EXPECT_EQ(b[8], LineBreak::None);                            // 5|kg
    FindLineBreaks(U"\u30ED\u30C3\u30AF\u3002\u3042", "ja", b);  // ロック。あ
    EXPECT_EQ(b[1], LineBreak::None);                            // ロ|ッ: small kana never starts a line
    EXPECT_EQ(b[3], LineBreak::None);                            // ク|。: a stop never starts a line
    EXPECT_EQ(b[4], LineBreak::Preferred);                       // 。|あ
    EXPECT_EQ(b.back(), LineBreak::Mandatory);
}

TEST_F(Shaping, HanCharactersTakeTheFaceOfTheTextsLanguage) {
    const std::string cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    if (!fs::exists(cjk)) GTEST_SKIP() << "the CJK collection is not installed";
    // 草 (grass) has different forms in each; the collection holds JP, KR, SC, TC as faces 0..3.
    const std::pair<const char*, std::string> cases[] = {
        {"ja", cjk},           {"Japanese", cjk},  {"ko", cjk + "#1"},    {"zh-Hans", cjk + "#2"},
        {"zh-CN", cjk + "#2"}, {"cn", cjk + "#3"}, {"zh-TW", cjk + "#3"}, {"ChineseTraditional", cjk + "#3"},
        {"en", cjk + "#2"},  // any other text: Simplified
    };
    for (const auto& [language, face] : cases) {
        const FontGlyph g = fonts_->FindGlyph(FontRole::Ui, U'\u8349', NormalizeLanguage(language));
        EXPECT_EQ(fonts_->FontName(g.font), face) << language;
    }
    // The four faces read one copy of the collection.
    FontSet own;
    own.LoadConfigFile(std::string(MOWER_SOURCE_DIR) + "/resources/fonts.json");
    own.FindGlyph(FontRole::Ui, U'\u8349', "ja");
    const std::size_t before = own.LoadedBytes();
    EXPECT_GT(before, std::size_t(fs::file_size(cjk)));
    for (const char* language : {"ko", "zh-Hans", "zh-Hant"})
        own.FindGlyph(FontRole::Ui, U'\u8349', language);
    EXPECT_EQ(own.LoadedBytes(), before);
    // Latin in a Japanese text still comes from the Latin face.
    EXPECT_EQ(fonts_->FontName(fonts_->FindGlyph(FontRole::Ui, U'g', "ja").font), kNotoRegular);
}

TEST_F(Shaping, EveryDictionaryTextHasGlyphsInOurFonts) {
    std::ifstream in(std::string(MOWER_SOURCE_DIR) + "/resources/locales.json");
    ASSERT_TRUE(in);
    const nlohmann::json doc = nlohmann::json::parse(in);
    int checked = 0;
    for (const auto& [code, texts] : doc.items()) {
        if (!texts.is_object()) continue;
        for (const auto& [key, value] : texts.items()) {
            if (!value.is_string()) continue;
            for (char32_t cp : DecodeUtf8(value.get<std::string>())) {
                if (ClassifyChar(cp) != CharKind::Glyph || IsCombiningMark(cp)) continue;
                EXPECT_NE(fonts_->FindGlyph(FontRole::Ui, cp, NormalizeLanguage(code)).glyph, 0u)
                    << code << " " << key << ": no font has U+" << std::hex << std::uint32_t(cp);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 1000);
}

TEST_F(Shaping, RichTextTagsAreReadNotDrawn) {
    struct Case {
        std::string text;
        std::string drawn;  // the code points left, in logical order
        std::string boldPart;
    };
    const Case cases[] = {
        {"I agree to the <b><i>privacy policy</i></b>", "I agree to the privacy policy", "privacy policy"},
        {"<color=#ff8800ff>Hot</color> <size=48>deal</size>", "Hot deal", ""},
        {"a < b and <c> stay", "a < b and <c> stay", ""},
        {"<b>unclosed", "unclosed", "unclosed"},
        {"</b></i>stray closers", "stray closers", ""},
        {"\u0644\u0642\u062F <b>\u0633\u064A\u0627\u0633\u0629</b>",
         "\u0644\u0642\u062F \u0633\u064A\u0627\u0633\u0629", "\u0633\u064A\u0627\u0633\u0629"},
    };
    const int regular = fonts_->PrimaryFont(FontRole::Ui);
    for (const Case& c : cases) {
        const ShapedText& shaped = layout_->Shape(c.text, Style(30), 0);
        const std::u32string drawn = DecodeUtf8(c.drawn);
        std::u32string bold;
        std::vector<bool> isBold(drawn.size(), false);
        for (const PlacedGlyph& g : shaped.glyphs) {
            ASSERT_LT(g.cluster, drawn.size()) << c.text;
            isBold[g.cluster] =
                isBold[g.cluster] ||
                (g.font != regular && fonts_->FontName(g.font).find("Bold") != std::string::npos);
        }
        for (std::size_t i = 0; i < drawn.size(); ++i)
            if (isBold[i]) bold += drawn[i];
        std::u32string boldWant = DecodeUtf8(c.boldPart);
        std::erase(boldWant, U' ');
        std::erase(bold, U' ');
        EXPECT_EQ(EncodeUtf8(bold), EncodeUtf8(boldWant)) << c.text;
        // Without tags read, the same text draws its angle brackets.
        TextStyle plain = Style(30);
        plain.richText = false;
        EXPECT_GT(layout_->Shape(c.text, plain, 0).glyphs.size(), 0u);
    }
    TextStyle plain = Style(30);
    plain.richText = false;
    const ShapedText& literal = layout_->Shape("<b>x</b>", plain, 0);
    EXPECT_EQ(literal.glyphs.size(), 8u);
}

TEST_F(Shaping, CachedShapingGivesWhatAFreshShapingGives) {
    const std::string texts[] = {"Kills: 12", "الإقصاءات: 12", "क्षेत्र सम्मान", "เป็นส่วนตัว", "芝刈り機\nLevel 3"};
    TextLayout fresh(*fonts_, *atlas_);
    fresh.SetCaching(false);
    for (const std::string& t : texts) {
        const TextStyle style = Style(30);
        for (int round = 0; round < 2; ++round) {  // the second round comes from the caches
            const TextLayoutResult a = layout_->Layout(t, style, {150, 300});
            const TextLayoutResult b = fresh.Layout(t, style, {150, 300});
            ASSERT_EQ(a.quads.size(), b.quads.size()) << t;
            for (std::size_t i = 0; i < a.quads.size(); ++i) {
                EXPECT_EQ(a.quads[i].x0, b.quads[i].x0) << t;
                EXPECT_EQ(a.quads[i].y0, b.quads[i].y0) << t;
                EXPECT_EQ(a.quads[i].u0, b.quads[i].u0) << t;
            }
        }
    }
}

}  // namespace
}  // namespace mower
