// The fonts we draw text with: one fallback chain per role ("ui", "bold", "icons"), read from
// resources/fonts.json. A code point is drawn with the first font of its chain that has a glyph
// for it, so one string can mix Latin, Arabic, Thai, CJK and icons. An entry names a face by
// family and style (found through fontconfig) or a bundled file; entries may carry languages,
// so Han characters take the Japanese, Korean, Simplified or Traditional Chinese face by the
// text's language. Each font also has a HarfBuzz face for shaping (text_shaper.h).
// An entry may name a font package its bundled file comes in ("fetch"); see font_packages.h.
// Limits: only fonts named in that list are ever opened (the rasterizer is not safe on untrusted
// files); a file is read on the first code point that reaches it in a chain, so a Latin-only
// game never pays for the CJK collection; not thread-safe (the UI and renderer share one thread).
// Sizes are em sizes in pixels, so fallback fonts with different ascents still match in size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct hb_font_t;

namespace mower {

enum class FontRole : std::uint8_t { Ui, Bold, Icons };
inline constexpr int kFontRoleCount = 3;

// A glyph of one font of the set. `font` is -1 only when no font of the chain could be loaded;
// `glyph` 0 is the font's missing-glyph box, drawn when no font of the chain has the code point,
// except in a face still Waiting for its package, which draws nothing (and takes no room).
struct FontGlyph {
    int font = -1;
    std::uint32_t glyph = 0;
};

// In pixels at the asked size: ascent > 0 above the baseline, descent < 0 below it, as font
// files store them.
struct FontVerticalMetrics {
    float ascent = 0;
    float descent = 0;
    float lineGap = 0;
    float LineHeight() const { return ascent - descent + lineGap; }
};

// The pixel box of a rasterized glyph relative to the pen on the baseline (y down).
struct GlyphBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
};

class FontSet {
public:
    FontSet();
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // Reads the chains from a fonts.json file; relative paths are taken from the file's folder.
    // Replaces the current chains. False (with a log line) when the file is unreadable or not
    // the expected JSON; bad entries and missing font files are skipped one log line each.
    bool LoadConfigFile(const std::string& path);
    // The same from JSON text; relative paths are taken from baseDir.
    bool LoadConfig(std::string_view jsonText, const std::string& baseDir);

    // The glyph for cp: the first font of the role's chain that has it, then (for "bold" and
    // "icons") the first of the "ui" chain, so a bold Thai word or a digit beside an icon still
    // shows. Fonts tagged with languages are tried in their place only when `language` is one
    // of theirs (see NormalizeLanguage), else after every untagged font. Cached per role and
    // language.
    FontGlyph FindGlyph(FontRole role, char32_t cp, std::string_view language = {}) const;
    // Whether the font's file is on its way in a font package (font_packages.h); such a face
    // shapes and draws nothing until the set is loaded again.
    bool Waiting(int font) const;
    // Whether the font has a glyph of its own for cp.
    bool HasGlyph(int font, char32_t cp) const;
    // The font's HarfBuzz font, scaled in font units (multiply by UnitScale); null when the font
    // cannot be loaded. Owned by the set.
    hb_font_t* ShapingFont(int font) const;
    // Pixels per font unit at pixelSize.
    float UnitScale(int font, float pixelSize) const;
    // The first usable font of the role's chain (else of the "ui" chain), whose vertical
    // metrics set the line height; -1 when none could be loaded.
    int PrimaryFont(FontRole role) const;

    // Fonts of the set (every entry of every chain whose file exists), by index.
    int FontCount() const { return int(fonts_.size()); }
    // Bytes of font files held in memory; faces of one collection share their file.
    std::size_t LoadedBytes() const;
    // "path" or "path#index" for collections, for log lines and tests.
    std::string FontName(int font) const;

    // Metrics in pixels at pixelSize (the em size). An unknown font gives zeros.
    FontVerticalMetrics VerticalMetrics(int font, float pixelSize) const;

    // The rasterized glyph's box at pixelSize; empty for blank glyphs such as a space.
    GlyphBox BitmapBox(int font, std::uint32_t glyph, float pixelSize) const;
    // Draws the glyph's coverage (0..255) into dst, a box of BitmapBox's size with the given
    // stride in bytes. Returns false when the font is unusable.
    bool Rasterize(int font, std::uint32_t glyph, float pixelSize, std::uint8_t* dst, int width, int height,
                   int stride) const;

private:
    struct Font;

    void Clear();
    const Font* Usable(int font) const;
    bool Load(Font& font) const;
    int AddFont(const std::string& path, int index, std::vector<std::string> languages);
    FontGlyph Search(const std::vector<int>& chain, char32_t cp, const std::string& language) const;

    std::vector<std::unique_ptr<Font>> fonts_;
    std::vector<int> chains_[kFontRoleCount];
    // By code point and language (the language's place in languages_, 0 for none).
    mutable std::unordered_map<std::uint64_t, FontGlyph> cache_[kFontRoleCount];
    mutable std::vector<std::string> languages_{""};
};

// A language as the font set and the shaper compare it: "ja", "ko", "zh-Hans", "zh-Hant", or
// the code as given in lower case. Takes the game's codes ("cn" is Traditional Chinese), BCP 47
// tags ("zh-TW", "zh_CN"), the engine's device language names ("Japanese",
// "ChineseSimplified") and the consent window's ("Japan", "ChineeseSimplified", "Ivrit").
std::string NormalizeLanguage(std::string_view language);

}  // namespace mower
