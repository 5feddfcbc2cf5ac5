// Shaping of one run of text (one font, one direction, one script) with HarfBuzz: joining and
// ligatures for Arabic and Persian, clusters for Devanagari and Thai, kerning and marks
// everywhere. Results are in font units, so one shaped run serves every size, and they are kept
// by run text, face, direction, script and language: the HUD shows the same few runs all match.
// This file and font_set.cpp are the only places that call HarfBuzz.
// Limits: a run is shaped without the text around it (runs end at a change of font, script or
// direction, where letters do not join anyway). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mower {

class FontSet;

// One glyph of a shaped run, in font units (x to the right, y up as fonts store them).
struct ShapedGlyph {
    std::uint32_t glyph = 0;
    std::uint32_t cluster = 0;  // index of the run's first code point this glyph belongs to
    std::int32_t advance = 0;
    std::int32_t offsetX = 0, offsetY = 0;
};

// A script as HarfBuzz tags it (ISO 15924, e.g. 'Arab'); Common and Inherited are "neutral":
// spaces, digits, punctuation and marks take the script of the text around them.
using ScriptTag = std::uint32_t;
ScriptTag ScriptOf(char32_t cp);
bool IsNeutralScript(ScriptTag script);

class TextShaper {
public:
    // Runs kept before the cache starts again; a game shows a few hundred.
    static constexpr std::size_t kMaxCachedRuns = 4096;

    explicit TextShaper(const FontSet& fonts) : fonts_(fonts) {}

    // The run's glyphs in display order, left to right (a right-to-left run comes back
    // reversed, as it is drawn). Valid until the next call. A font that cannot be loaded gives
    // no glyphs.
    const std::vector<ShapedGlyph>& Shape(std::u32string_view run, int font, bool rightToLeft,
                                          ScriptTag script, std::string_view language, bool kerning);

    // Off: every call shapes afresh (benchmarks compare the two).
    void SetCaching(bool on);
    std::size_t CachedRuns() const { return cache_.size(); }

private:
    const FontSet& fonts_;
    bool caching_ = true;
    std::string key_;
    std::vector<ShapedGlyph> scratch_;
    std::unordered_map<std::string, std::vector<ShapedGlyph>> cache_;
};

}  // namespace mower
