// Text on the CPU side: UTF-8 decoding, upper case, the font fallback chain over the fonts the
// setup installs, the glyph atlas (reuse, packing gaps, dirty area, rebuild when full) and
// layout (wrapping, alignment, newlines, kerning, best fit).
// Tests that need the installed fonts skip themselves on a machine without them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/text/font_set.h"
#include "engine/core/text/glyph_atlas.h"
#include "engine/core/text/text_layout.h"
#include "engine/core/text/upper_case.h"
#include "engine/core/text/utf8.h"
#include "platform/log.h"

namespace mower {
namespace {

namespace fs = std::filesystem;

const std::string kNoto = "/usr/share/fonts/truetype/noto/";
const std::string kNotoRegular = kNoto + "NotoSans-Regular.ttf";
const std::string kCjkRegular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

bool AnyLogContains(const std::vector<LogLine>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const LogLine& l) { return l.text.find(part) != std::string::npos; });
}

// --- UTF-8 -----------------------------------------------------------------------------------

TEST(Utf8, DecodesWellFormedAndReplacesEachIllFormedPiece) {
    const char32_t R = kReplacementCharacter;
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string expected;
    };
    const Case cases[] = {
        {"empty", "", U""},
        {"ascii", "Az09", U"Az09"},
        {"two bytes", "\xC3\xA9", U"\u00E9"},
        {"three bytes", "\xE2\x82\xAC", U"\u20AC"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"highest code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"nul inside", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
        {"stray continuation", "a\x80z", {U'a', R, U'z'}},
        {"two stray continuations", "\x80\xBF", {R, R}},
        {"overlong two-byte C0", "\xC0\xAF", {R, R}},
        {"overlong two-byte C1", "\xC1\xBF", {R, R}},
        {"overlong three-byte", "\xE0\x80\xAF", {R, R, R}},
        {"overlong four-byte", "\xF0\x80\x80\xAF", {R, R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"F5 and FF never start", "\xF5\xFF", {R, R}},
        {"cut off at the end, 3 of 4", "\xF0\x9F\x98", {R}},
        {"cut off at the end, 1 of 2", "ab\xC3", {U'a', U'b', R}},
        {"cut off by ascii", "\xE2\x82\x41", {R, U'A'}},
        {"cut off by a new lead", "\xE2\xC3\xA9", {R, U'\u00E9'}},
        {"lead then stray", "\xC3\x41\x80", {R, U'A', R}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.bytes), c.expected) << c.name;
    }
}

TEST(Utf8, NeverReadsPastTheViewAndAlwaysAdvances) {
    // The bytes after the view would complete the sequence; a decoder that peeks past the end
    // would return the euro sign.
    const std::string buffer = "\xE2\x82\xAC";
    const std::string_view cut(buffer.data(), 2);
    std::size_t pos = 0;
    EXPECT_EQ(DecodeUtf8At(cut, pos), kReplacementCharacter);
    EXPECT_EQ(pos, 2u);
    EXPECT_EQ(DecodeUtf8At(cut, pos), kReplacementCharacter);  // at the end: no move
    EXPECT_EQ(pos, 2u);

    // Every byte value as a lead, followed by every byte value: decoding always terminates
    // with pos moving forward and staying inside.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; b += 15) {
            const char bytes[2] = {char(a), char(b)};
            const std::string_view view(bytes, 2);
            std::size_t p = 0, steps = 0;
            while (p < view.size()) {
                const std::size_t before = p;
                DecodeUtf8At(view, p);
                ASSERT_GT(p, before);
                ASSERT_LE(p, view.size());
                ++steps;
            }
            ASSERT_LE(steps, 2u);
        }
    }
}

TEST(Utf8, EncodesAndRoundTrips) {
    const std::string text = "Mower \xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5 \xF0\x9F\x98\x80";
    EXPECT_EQ(EncodeUtf8(DecodeUtf8(text)), text);
    // What cannot be encoded becomes the replacement character, not broken bytes.
    EXPECT_EQ(EncodeUtf8(std::u32string{char32_t(0xD800), char32_t(0x110000)}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

// --- Upper case ------------------------------------------------------------------------------

TEST(UpperCase, CoversTheAlphabetsOfOurLanguages) {
    const std::pair<const char*, const char*> cases[] = {
        {"mower arena 2", "MOWER ARENA 2"},
        {"\u00E0\u00E9\u00EE\u00F5\u00FC\u00FF\u00E6\u00F8\u00FE",
         "\u00C0\u00C9\u00CE\u00D5\u00DC\u0178\u00C6\u00D8\u00DE"},
        {"\u0142\u00F3d\u017A \u017C\u0105\u0107", "\u0141\u00D3D\u0179 \u017B\u0104\u0106"},  // Polish
        {"\u011B\u0161\u010D\u0159\u017E\u00FD\u016F",
         "\u011A\u0160\u010C\u0158\u017D\u00DD\u016E"},                        // Czech
        {"\u0151\u0171", "\u0150\u0170"},                                      // Hungarian
        {"\u0123\u0137\u013C\u0146\u0101", "\u0122\u0136\u013B\u0145\u0100"},  // Latvian
        {"\u0103\u00E2\u0219\u021B", "\u0102\u00C2\u0218\u021A"},              // Romanian
        {"\u015F\u011F\u0131i", "\u015E\u011EII"},                             // Turkish, no locale
        {"\u0259", "\u018F"},                                                  // Azerbaijani
        {"ti\u1EBFng vi\u1EC7t \u01A1\u01B0\u0111", "TI\u1EBENG VI\u1EC6T \u01A0\u01AF\u0110"},  // Vietnamese
        {"\u043F\u0440\u0438\u0432\u0435\u0442 \u0451\u0436",
         "\u041F\u0420\u0418\u0412\u0415\u0422 \u0401\u0416"},     // Russian
        {"\u0457\u0454\u0491\u045E", "\u0407\u0404\u0490\u040E"},  // Ukrainian, Belarusian
        {"\u03B1\u03B2\u03C9 \u03C2 \u03AC\u03CE\u03CA",
         "\u0391\u0392\u03A9 \u03A3 \u0386\u038F\u03AA"},            // Greek
        {"stra\u00DFe \u00F7 \u00D7", "STRA\u00DFE \u00F7 \u00D7"},  // no one-letter capital ß; signs stay
        {"\u65E5\u672C \u0627\u0644 \u05E9", "\u65E5\u672C \u0627\u0644 \u05E9"},  // caseless scripts stay
        {"ABC\u00C9\u0416", "ABC\u00C9\u0416"},                                    // capitals stay
    };
    for (const auto& [lower, upper] : cases) {
        EXPECT_EQ(ToUpperUtf8(lower), upper) << lower;
    }
}

// --- Font set --------------------------------------------------------------------------------

// The real font list, loaded once: the CJK collection alone is 20 MB.
class FontChain : public testing::Test {
protected:
    static void SetUpTestSuite() {
        fonts_ = new FontSet();
        fonts_->LoadConfigFile(std::string(MOWER_SOURCE_DIR) + "/resources/fonts.json");
    }
    static void TearDownTestSuite() {
        delete fonts_;
        fonts_ = nullptr;
    }
    static FontSet* fonts_;
};
FontSet* FontChain::fonts_ = nullptr;

TEST_F(FontChain, PicksTheFirstFontWithTheGlyphForEachScript) {
    struct Case {
        const char* script;
        FontRole role;
        char32_t cp;
        std::string expectedFile;
    };
    const std::string cjkBold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
    // The icon font's package installs it twice (TrueType and OpenType); fontconfig may name
    // either, so only the folder of the package is checked.
    const std::string icons = "/usr/share/fonts/opentype/font-awesome/";
    const Case cases[] = {
        {"Latin", FontRole::Ui, U'g', kNotoRegular},
        {"Latin with accent", FontRole::Ui, 0x1EC7, kNotoRegular},  // Vietnamese ệ
        {"Cyrillic", FontRole::Ui, 0x0416, kNotoRegular},
        {"Greek", FontRole::Ui, 0x03A9, kNotoRegular},
        {"Arabic", FontRole::Ui, 0x0639, kNoto + "NotoSansArabic-Regular.ttf"},
        {"Persian", FontRole::Ui, 0x06AF, kNoto + "NotoSansArabic-Regular.ttf"},
        {"Hebrew", FontRole::Ui, 0x05E9, kNoto + "NotoSansHebrew-Regular.ttf"},
        {"Thai", FontRole::Ui, 0x0E01, kNoto + "NotoSansThai-Regular.ttf"},
        {"Devanagari", FontRole::Ui, 0x0915, kNoto + "NotoSansDevanagari-Regular.ttf"},
        {"Japanese kana", FontRole::Ui, 0x3042, kCjkRegular},
        {"Chinese", FontRole::Ui, 0x4E2D, kCjkRegular},
        {"Korean", FontRole::Ui, 0xD55C, kCjkRegular},
        {"icon in running text", FontRole::Ui, 0xF005, icons},
        {"bold Latin", FontRole::Bold, U'g', kNoto + "NotoSans-Bold.ttf"},
        {"bold Chinese", FontRole::Bold, 0x4E2D, cjkBold},
        {"icon", FontRole::Icons, 0xF005, icons},
        {"digit beside an icon falls back to ui", FontRole::Icons, U'7', kNotoRegular},
    };
    for (const Case& c : cases) {
        if (!fs::exists(c.expectedFile)) {
            std::cout << "  (no " << c.expectedFile << ": " << c.script << " not checked)\n";
            continue;
        }
        const FontGlyph g = fonts_->FindGlyph(c.role, c.cp);
        EXPECT_NE(g.glyph, 0u) << c.script;
        const std::string name = fonts_->FontName(g.font);
        if (c.expectedFile == icons)
            EXPECT_NE(name.find("/font-awesome/"), std::string::npos) << c.script << ": " << name;
        else
            EXPECT_EQ(name.substr(0, c.expectedFile.size()), c.expectedFile) << c.script;
    }
    if (!fs::exists(kNotoRegular)) FAIL() << "Noto Sans is not installed (tools/setup.sh installs it)";
}

TEST_F(FontChain, CodePointNoFontHasDrawsThePrimaryFontsBox) {
    if (!fs::exists(kNotoRegular)) FAIL() << "Noto Sans is not installed (tools/setup.sh installs it)";
    Log::TakeCaptured();
    const FontGlyph g = fonts_->FindGlyph(FontRole::Ui, 0x10FFFD);  // private use, plane 16
    EXPECT_EQ(g.glyph, 0u);
    EXPECT_EQ(g.font, fonts_->PrimaryFont(FontRole::Ui));
    EXPECT_EQ(fonts_->FontName(g.font), kNotoRegular);
    EXPECT_TRUE(AnyLogContains(Log::TakeCaptured(), "U+10FFFD"));
    // Asked again: answered from the cache, no second line.
    fonts_->FindGlyph(FontRole::Ui, 0x10FFFD);
    EXPECT_FALSE(AnyLogContains(Log::TakeCaptured(), "U+10FFFD"));
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "mower-text-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string Write(const std::string& name, const std::string& bytes) const {
        const fs::path file = path_ / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

TEST(FontConfig, SkipsMissingDamagedAndMalformedEntriesWithOneLineEach) {
    if (!fs::exists(kNotoRegular)) FAIL() << "Noto Sans is not installed (tools/setup.sh installs it)";
    TempFolder dir;
    dir.Write("garbage.ttf", "this is not a font, it is a saved error page");
    std::string head;
    {
        std::ifstream in(kNotoRegular, std::ios::binary);
        head.resize(4096);
        in.read(head.data(), std::streamsize(head.size()));
    }
    dir.Write("truncated.ttf", head);  // the table directory points past the end

    // Relative paths are taken from the list's folder.
    const std::string json = R"({
        "_about": "ignored",
        "ui": ["missing.ttf", "garbage.ttf", "truncated.ttf", 42, {"path": "garbage.ttf", "index": -1},
               ")" + kNotoRegular +
                             R"("],
        "shiny": ["whatever.ttf"],
        "bold": "not a list"
    })";
    Log::TakeCaptured();
    FontSet fonts;
    EXPECT_TRUE(fonts.LoadConfig(json, dir.Path().string()));
    const FontGlyph g = fonts.FindGlyph(FontRole::Ui, U'A');
    EXPECT_EQ(fonts.FontName(g.font), kNotoRegular);
    EXPECT_NE(g.glyph, 0u);
    // Bold has no chain of its own: it borrows the ui chain.
    EXPECT_EQ(fonts.FindGlyph(FontRole::Bold, U'A').font, g.font);
    EXPECT_EQ(fonts.FindGlyph(FontRole::Bold, U'A').glyph, g.glyph);

    const std::vector<LogLine> log = Log::TakeCaptured();
    for (const char* expected : {"missing.ttf", "garbage.ttf", "truncated.ttf", "neither a path",
                                 "collection index", "\"shiny\"", "\"bold\" is not a list"}) {
        EXPECT_TRUE(AnyLogContains(log, expected)) << expected;
    }
}

TEST(FontConfig, UnreadableListLeavesAnEmptySetThatDrawsNothing) {
    Log::TakeCaptured();
    FontSet fonts;
    EXPECT_FALSE(fonts.LoadConfig("{ not json", "."));
    EXPECT_FALSE(fonts.LoadConfigFile("/nonexistent/fonts.json"));
    EXPECT_EQ(fonts.PrimaryFont(FontRole::Ui), -1);
    EXPECT_EQ(fonts.FindGlyph(FontRole::Ui, U'A').font, -1);
    EXPECT_EQ(Log::TakeCaptured().size(), 2u);

    GlyphAtlas atlas(fonts, 64, 64);
    TextLayout layout(fonts, atlas);
    const TextLayoutResult r = layout.Layout("nothing to draw with", {}, {100, 100});
    EXPECT_TRUE(r.quads.empty());
    EXPECT_EQ(r.lineCount, 0);
}

// --- Atlas and layout ------------------------------------------------------------------------

class TextFixture : public FontChain {
protected:
    void SetUp() override {
        if (!fs::exists(kNotoRegular)) FAIL() << "Noto Sans is not installed (tools/setup.sh installs it)";
    }
    GlyphKey Key(char32_t cp, int size) const {
        const FontGlyph g = fonts_->FindGlyph(FontRole::Ui, cp);
        return {g.font, g.glyph, size};
    }
    TextStyle Style(float size) const {
        TextStyle s;
        s.fontSize = size;
        return s;
    }
};

TEST_F(TextFixture, SameGlyphIsPackedOnceAndEachSizeSeparately) {
    GlyphAtlas atlas(*fonts_, 256, 256);
    const AtlasGlyph first = atlas.Get(Key(U'a', 20));
    const AtlasGlyph again = atlas.Get(Key(U'a', 20));
    EXPECT_EQ(atlas.GlyphCount(), 1);
    EXPECT_EQ(std::tie(first.x, first.y, first.width, first.height),
              std::tie(again.x, again.y, again.width, again.height));
    atlas.Get(Key(U'a', 21));
    EXPECT_EQ(atlas.GlyphCount(), 2);

    // A text repeating one letter adds it once, and laying it out again changes nothing.
    TextLayout layout(*fonts_, atlas);
    atlas.ClearDirty();
    const TextLayoutResult r = layout.Layout("bbbb bbbb", Style(20), {500, 100});
    EXPECT_EQ(r.quads.size(), 8u);
    EXPECT_EQ(atlas.GlyphCount(), 3);  // a@20, a@21, b@20; spaces only advance the pen
    EXPECT_TRUE(atlas.Dirty());
    atlas.ClearDirty();
    layout.Layout("bbbb bbbb", Style(20), {500, 100});
    EXPECT_FALSE(atlas.Dirty());
    EXPECT_EQ(atlas.GlyphCount(), 3);
}

TEST_F(TextFixture, PackedGlyphsKeepAClearGapAndMatchTheirUvs) {
    constexpr int kSide = 1024;
    GlyphAtlas atlas(*fonts_, kSide, kSide);
    std::vector<AtlasGlyph> placed;
    for (int size : {11, 24, 47}) {
        for (char32_t cp = U'!'; cp <= U'~'; ++cp) {
            const AtlasGlyph g = atlas.Get(Key(cp, size));
            if (g.width > 0) placed.push_back(g);
        }
    }
    ASSERT_EQ(atlas.Generation(), 0u) << "the test wants everything in one generation";
    const int pad = GlyphAtlas::kPadding;
    const std::uint8_t* px = atlas.Pixels();
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const AtlasGlyph& a = placed[i];
        ASSERT_GE(a.x, pad);
        ASSERT_GE(a.y, pad);
        ASSERT_LE(a.x + a.width + pad, atlas.Width());
        ASSERT_LE(a.y + a.height + pad, atlas.Height());
        EXPECT_FLOAT_EQ(a.u0, float(a.x) / kSide);
        EXPECT_FLOAT_EQ(a.v1, float(a.y + a.height) / kSide);
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const AtlasGlyph& b = placed[j];
            const bool apart = a.x + a.width + pad <= b.x || b.x + b.width + pad <= a.x ||
                               a.y + a.height + pad <= b.y || b.y + b.height + pad <= a.y;
            ASSERT_TRUE(apart) << "glyphs " << i << " and " << j << " touch";
        }
        // The ring of texels around each glyph is empty, so filtering never picks up a neighbour.
        for (int x = a.x - pad; x < a.x + a.width + pad; ++x) {
            EXPECT_EQ(px[(a.y - pad) * kSide + x], 0);
            EXPECT_EQ(px[(a.y + a.height) * kSide + x], 0);
        }
        for (int y = a.y; y < a.y + a.height; ++y) {
            EXPECT_EQ(px[y * kSide + a.x - pad], 0);
            EXPECT_EQ(px[y * kSide + a.x + a.width], 0);
        }
    }
    // Ink landed somewhere: the glyphs were really drawn.
    EXPECT_GT(std::count_if(px, px + kSide * kSide, [](std::uint8_t v) { return v > 128; }), 1000);
}

TEST_F(TextFixture, DirtyAreaCoversExactlyTheNewGlyphs) {
    GlyphAtlas atlas(*fonts_, 256, 256);
    EXPECT_TRUE(atlas.Dirty());  // the first upload is the whole texture
    EXPECT_EQ(atlas.DirtyRect().width, 256);
    atlas.ClearDirty();
    EXPECT_FALSE(atlas.Dirty());

    const AtlasGlyph a = atlas.Get(Key(U'W', 30));
    const AtlasRect d = atlas.DirtyRect();
    EXPECT_EQ(std::tie(d.x, d.y, d.width, d.height), std::tie(a.x, a.y, a.width, a.height));
    const AtlasGlyph b = atlas.Get(Key(U'q', 30));
    const AtlasRect u = atlas.DirtyRect();
    EXPECT_EQ(u.x, std::min(a.x, b.x));
    EXPECT_EQ(u.x + u.width, std::max(a.x + a.width, b.x + b.width));
    EXPECT_EQ(u.y + u.height, std::max(a.y + a.height, b.y + b.height));
    atlas.ClearDirty();
    atlas.Get(Key(U' ', 30));  // blank: nothing to upload
    EXPECT_FALSE(atlas.Dirty());
}

TEST_F(TextFixture, FullAtlasStartsOverWithANewGeneration) {
    GlyphAtlas atlas(*fonts_, 64, 64);
    atlas.ClearDirty();
    std::vector<GlyphKey> added;
    char32_t cp = U'A';
    while (atlas.Generation() == 0 && cp <= U'Z') {
        added.push_back(Key(cp++, 24));
        atlas.Get(added.back());
    }
    ASSERT_EQ(atlas.Generation(), 1u) << "a 64x64 atlas should not hold 26 letters at 24 px";
    // Only the glyph that did not fit is in the new generation; the old texels are gone.
    EXPECT_EQ(atlas.GlyphCount(), 1);
    EXPECT_TRUE(atlas.Contains(added.back()));
    EXPECT_FALSE(atlas.Contains(added.front()));
    const AtlasRect d = atlas.DirtyRect();
    EXPECT_EQ(std::tie(d.x, d.y, d.width, d.height), std::make_tuple(0, 0, 64, 64));
    const AtlasGlyph g = atlas.Get(added.back());
    long inkOutside = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= g.x && x < g.x + g.width && y >= g.y && y < g.y + g.height;
            if (!inside) inkOutside += atlas.Pixels()[y * 64 + x];
        }
    }
    EXPECT_EQ(inkOutside, 0);
}

TEST_F(TextFixture, LayoutThatFillsTheAtlasIsRedoneAgainstTheNewGeneration) {
    GlyphAtlas atlas(*fonts_, 128, 128);
    TextLayout layout(*fonts_, atlas);
    // Fill three quarters of the atlas with other glyphs, so the text below overflows it
    // halfway; on its own the text fits easily.
    for (int size = 30; atlas.Fill() < 0.75f; ++size) {
        for (char32_t cp = U'A'; cp <= U'Z' && atlas.Fill() < 0.75f; ++cp) atlas.Get(Key(cp, size));
    }
    const GlyphKey earlier = Key(U'A', 30);
    ASSERT_EQ(atlas.Generation(), 0u);
    const char* text = "abcdefghijklmnop";
    const TextLayoutResult first = layout.Layout(text, Style(30), {1000, 100});
    ASSERT_EQ(atlas.Generation(), 1u);
    EXPECT_EQ(first.atlasGeneration, 1u);
    EXPECT_FALSE(atlas.Contains(earlier));
    // Laid out again, nothing moves: the first result already pointed at the live texels.
    const TextLayoutResult second = layout.Layout(text, Style(30), {1000, 100});
    EXPECT_EQ(atlas.Generation(), 1u);
    ASSERT_EQ(first.quads.size(), second.quads.size());
    for (std::size_t i = 0; i < first.quads.size(); ++i) {
        EXPECT_EQ(first.quads[i].u0, second.quads[i].u0) << i;
        EXPECT_EQ(first.quads[i].v0, second.quads[i].v0) << i;
    }
}

TEST_F(TextFixture, GlyphLargerThanTheAtlasIsBlankWithoutClearingIt) {
    GlyphAtlas atlas(*fonts_, 32, 32);
    atlas.Get(Key(U'.', 8));
    Log::TakeCaptured();
    const AtlasGlyph g = atlas.Get(Key(U'W', 100));
    EXPECT_EQ(g.width, 0);
    EXPECT_EQ(atlas.Generation(), 0u);
    EXPECT_TRUE(atlas.Contains(Key(U'.', 8)));
    EXPECT_TRUE(AnyLogContains(Log::TakeCaptured(), "larger than the glyph atlas"));
}

// Line count and block width of a text wrapped at the width of another text.
TEST_F(TextFixture, WrapsAtSpacesBetweenIdeographsAndInsideOverlongWords) {
    GlyphAtlas atlas(*fonts_);
    TextLayout layout(*fonts_, atlas);
    const TextStyle style = Style(24);
    const auto width = [&](const char* text) { return layout.Measure(text, style, 0).x; };
    struct Case {
        const char* text;
        const char* widthOf;  // the rectangle is as wide as this text, plus half a pixel
        int lines;
        const char* widestLine;
    };
    const Case cases[] = {
        {"aaa bbb ccc", "aaa bbb", 2, "aaa bbb"},
        {"aaa aaa aaa", "aaa", 3, "aaa"},
        {"aaa    aaa", "aaa", 2, "aaa"},         // a run of spaces hangs and is dropped
        {"aaa bbb", "aaa bbb", 1, "aaa bbb"},    // an exact fit stays on one line
        {"aaaaaaa", "aaaa", 2, "aaaa"},          // one word wider than the line
        {"a\nbb\n\nccc", "wwwwwwww", 4, "ccc"},  // newlines, including an empty line
        {"abc\n", "wwwwwwww", 2, "abc"},         // a trailing newline makes an empty last line
        {"a\r\nb\rc", "wwwwwwww", 3, "b"},       // CR LF is one break, a lone CR too
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE5\xAD\x97",
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 2,
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},  // 日本語の文字 at 日本語: any two characters
        // 日本語。 at 日本語: the full stop may not start a line, so 語 goes down with it.
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x80\x82", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 2,
         "\xE8\xAA\x9E\xE3\x80\x82"},
        {"\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", "\xED\x95\x9C\xEA\xB5\xAD", 2,
         "\xED\x95\x9C\xEA\xB5\xAD"},                                              // 한국어
        {"Go \xE6\x97\xA5\xE6\x9C\xAC", "Go \xE6\x97\xA5", 2, "Go \xE6\x97\xA5"},  // Latin meets CJK
    };
    for (const Case& c : cases) {
        const std::string_view text(c.text);
        const bool needsCjk = std::any_of(text.begin(), text.end(), [](char ch) { return ch & 0x80; });
        if (needsCjk && !fs::exists(kCjkRegular)) continue;
        const float w = width(c.widthOf) + 0.5f;
        const TextLayoutResult r = layout.Layout(c.text, style, {w, 1000});
        EXPECT_EQ(r.lineCount, c.lines) << c.text;
        EXPECT_NEAR(r.size.x, width(c.widestLine), 0.01f) << c.text;
        EXPECT_EQ(layout.Measure(c.text, style, w), r.size) << c.text;
    }
    // Without wrapping the same text stays on one line, wider than the rectangle.
    TextStyle noWrap = style;
    noWrap.wrap = false;
    EXPECT_EQ(layout.Layout("aaa bbb ccc", noWrap, {10, 100}).lineCount, 1);
}

TEST_F(TextFixture, AlignmentMovesTheBlockInsideTheRectangle) {
    GlyphAtlas atlas(*fonts_);
    TextLayout layout(*fonts_, atlas);
    const glm::vec2 rect{300, 200};
    TextStyle style = Style(20);
    const TextLayoutResult reference = layout.Layout("Mow the\nlawn", style, rect);
    ASSERT_FALSE(reference.quads.empty());
    const float freeX = rect.x - reference.size.x, freeY = rect.y - reference.size.y;
    for (TextAlignH h : {TextAlignH::Left, TextAlignH::Center, TextAlignH::Right}) {
        for (TextAlignV v : {TextAlignV::Top, TextAlignV::Middle, TextAlignV::Bottom}) {
            style.alignH = h;
            style.alignV = v;
            const TextLayoutResult r = layout.Layout("Mow the\nlawn", style, rect);
            ASSERT_EQ(r.quads.size(), reference.quads.size());
            const float dy = freeY * (v == TextAlignV::Top ? 0.0f : v == TextAlignV::Middle ? 0.5f : 1.0f);
            // The first line is the wider one, so it moves by the block's free space.
            const float dx = freeX * (h == TextAlignH::Left ? 0.0f : h == TextAlignH::Center ? 0.5f : 1.0f);
            EXPECT_NEAR(r.quads[0].x0 - reference.quads[0].x0, dx, 1.0f) << int(h) << "," << int(v);
            EXPECT_NEAR(r.quads[0].y0 - reference.quads[0].y0, dy, 1.0f) << int(h) << "," << int(v);
        }
    }
    // Lines align one by one: centred, the short second line starts further in than the first.
    style.alignH = TextAlignH::Center;
    const TextLayoutResult centred = layout.Layout("Mow the\nlawn", style, rect);
    const float lawnWidth = layout.Measure("lawn", style, 0).x;
    ASSERT_EQ(centred.quads.size(), 10u);  // "Mow the" is six glyphs; quad 6 is the "l"
    EXPECT_NEAR(centred.quads[6].x0 - reference.quads[6].x0, (rect.x - lawnWidth) / 2, 1.0f);
}

TEST_F(TextFixture, LineHeightComesFromTheFontAndTheSpacing) {
    GlyphAtlas atlas(*fonts_);
    TextLayout layout(*fonts_, atlas);
    const FontVerticalMetrics vm = fonts_->VerticalMetrics(fonts_->PrimaryFont(FontRole::Ui), 40);
    ASSERT_GT(vm.LineHeight(), 40.0f);
    for (float spacing : {1.0f, 1.5f}) {
        TextStyle style = Style(40);
        style.lineSpacing = spacing;
        const TextLayoutResult r = layout.Layout("H\nH\nH", style, {100, 100});
        ASSERT_EQ(r.quads.size(), 3u);
        EXPECT_NEAR(r.quads[1].y0 - r.quads[0].y0, vm.LineHeight() * spacing, 1.0f);
        EXPECT_NEAR(r.quads[2].y0 - r.quads[1].y0, vm.LineHeight() * spacing, 1.0f);
        EXPECT_NEAR(r.size.y, 2 * vm.LineHeight() * spacing + vm.ascent - vm.descent, 0.01f);
        // The capital sits on the baseline one ascent below the top.
        EXPECT_NEAR(r.quads[0].y1, vm.ascent, 1.0f);
    }
}

TEST_F(TextFixture, KerningUpperCaseFallbackAndBigSizes) {
    GlyphAtlas atlas(*fonts_);
    TextLayout layout(*fonts_, atlas);
    TextStyle style = Style(48);
    const float kerned = layout.Measure("AVAV", style, 0).x;
    const float lastKerned = layout.Layout("AVAV", style, {1000, 100}).quads.at(3).x0;
    style.kerning = false;
    EXPECT_LT(kerned, layout.Measure("AVAV", style, 0).x - 2) << "Noto Sans kerns A and V";
    EXPECT_LT(lastKerned, layout.Layout("AVAV", style, {1000, 100}).quads.at(3).x0 - 2);
    style.kerning = true;

    style.upperCase = true;
    const TextLayoutResult upper = layout.Layout("privet \xD0\xBF\xD1\x80\xD0\xB8", style, {1000, 100});
    style.upperCase = false;
    const TextLayoutResult capitals = layout.Layout("PRIVET \xD0\x9F\xD0\xA0\xD0\x98", style, {1000, 100});
    ASSERT_EQ(upper.quads.size(), capitals.quads.size());
    for (std::size_t i = 0; i < upper.quads.size(); ++i) EXPECT_EQ(upper.quads[i].u0, capitals.quads[i].u0);

    // One string across four fonts: every glyph drawn, none as the missing-glyph box.
    if (fs::exists(kCjkRegular)) {
        const std::string mixed = "A\xD7\xA9\xE0\xB8\x81\xE3\x81\x82\xEF\x80\x85";  // A ש ก あ and an icon
        EXPECT_EQ(layout.Layout(mixed, style, {1000, 100}).quads.size(), 5u);
        for (char32_t cp : DecodeUtf8(mixed)) EXPECT_NE(fonts_->FindGlyph(FontRole::Ui, cp).glyph, 0u);
    }

    // Past the largest raster size the bitmaps are scaled, and the geometry still grows.
    style = Style(float(TextLayout::kMaxRasterSize));
    const GlyphQuad atMax = layout.Layout("W", style, {2000, 2000}).quads.at(0);
    style.fontSize *= 2;
    const GlyphQuad doubled = layout.Layout("W", style, {2000, 2000}).quads.at(0);
    EXPECT_NEAR(doubled.x1 - doubled.x0, 2 * (atMax.x1 - atMax.x0), 1.0f);
    EXPECT_EQ(doubled.u0, atMax.u0);  // the same bitmap
}

TEST_F(TextFixture, EmptyAndBadInputDrawNothingSafely) {
    GlyphAtlas atlas(*fonts_);
    TextLayout layout(*fonts_, atlas);
    const TextLayoutResult empty = layout.Layout("", Style(20), {100, 100});
    EXPECT_TRUE(empty.quads.empty());
    EXPECT_EQ(empty.lineCount, 0);
    EXPECT_EQ(empty.size, glm::vec2(0, 0));

    Log::TakeCaptured();
    for (float size : {0.0f, -5.0f, NAN, INFINITY}) {
        EXPECT_TRUE(layout.Layout("hi", Style(size), {100, 100}).quads.empty()) << size;
    }
    EXPECT_EQ(Log::TakeCaptured().size(), 4u);

    // Damaged bytes, controls and a zero-size rectangle: one box per bad byte, nothing else.
    const TextLayoutResult junk = layout.Layout(
        "a\x80\x01\xE2\x80\x8B"
        "b",
        Style(20), {0, 0});
    EXPECT_EQ(junk.quads.size(), 3u);  // a, U+FFFD, b; the control and zero-width space draw nothing
}

TEST_F(TextFixture, BestFitIsTheLargestSizeThatFits) {
    GlyphAtlas atlas(*fonts_);
    TextLayout layout(*fonts_, atlas);
    for (bool wrap : {false, true}) {
        TextStyle style = Style(10);
        style.wrap = wrap;
        const glm::vec2 rect{220, 90};
        const char* text = "Mower Arena champion";
        const float best = layout.FitFontSize(text, style, rect, 8, 200);
        const auto fits = [&](float size) {
            style.fontSize = size;
            const glm::vec2 m = layout.Measure(text, style, rect.x);
            return m.x <= rect.x && m.y <= rect.y;
        };
        EXPECT_TRUE(fits(best)) << wrap;
        EXPECT_FALSE(fits(best + 1)) << wrap;
        EXPECT_GT(best, 8.0f);
    }
    // Nothing fits: the smallest size allowed.
    EXPECT_EQ(layout.FitFontSize("far too long for this", Style(10), {5, 5}, 8, 40), 8.0f);
    // Measuring while searching rasterizes nothing.
    EXPECT_EQ(atlas.GlyphCount(), 0);
}

}  // namespace
}  // namespace mower
