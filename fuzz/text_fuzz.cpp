// Text layout on arbitrary bytes, over the fonts the game ships with: decoding, bidi levels,
// shaping, line breaking, reordering, placing on a small atlas, and the restoring of reversed
// texts. The first byte picks the wrap width, alignment, size, language and caching; the rest
// is the text. Every glyph must come from the text and land inside the laid-out lines.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/text/font_set.h"
#include "engine/core/text/glyph_atlas.h"
#include "engine/core/text/line_break.h"
#include "engine/core/text/text_layout.h"
#include "engine/core/text/utf8.h"
#include "platform/log.h"
#include "platform/text_direction.h"

namespace {

mower::FontSet* fonts = nullptr;
mower::GlyphAtlas* atlas = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mower::Log::SetEcho(false);
    fonts = new mower::FontSet();
    fonts->LoadConfigFile(std::string(MOWER_SOURCE_DIR) + "/resources/fonts.json");
    // Small, so filling it and starting over is part of what gets explored.
    atlas = new mower::GlyphAtlas(*fonts, 256, 256);
    // A reversed Arabic word, so prefix and suffix restoring runs too.
    mower::NoteReversedText("\xD8\xA8\xD8\xB9\xD9\x84\xD8\xA7", "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mower;
    if (size == 0 || size > 4096) return 0;
    const std::uint8_t knobs = data[0];
    const std::string text =
        LogicalOrderOf(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    static const char* const kLanguages[] = {"", "ar", "ja", "zh-Hant", "th", "hi", "fa", "ko"};

    TextStyle style;
    style.fontSize = float(8 + (knobs & 0x0F) * 6);
    style.alignH = TextAlignH(knobs % 3);
    style.alignV = TextAlignV((knobs >> 2) % 3);
    style.upperCase = knobs & 0x10;
    style.language = kLanguages[(knobs >> 5) & 7];
    const float width = float((knobs * 37) % 300);

    static TextLayout cached(*fonts, *atlas);
    static TextLayout fresh(*fonts, *atlas);
    static const bool freshSet = (fresh.SetCaching(false), true);
    (void)freshSet;
    const ShapedText& shaped = cached.Shape(text, style, width);
    const std::size_t codePoints = DecodeUtf8(text).size();
    for (const ShapedLine& line : shaped.lines) {
        if (line.begin > line.end || line.end > shaped.glyphs.size()) __builtin_trap();
        for (std::size_t i = line.begin; i < line.end; ++i)
            if (shaped.glyphs[i].cluster >= codePoints) __builtin_trap();
    }
    const TextLayoutResult a = cached.Layout(text, style, {width, 200});
    const TextLayoutResult b = fresh.Layout(text, style, {width, 200});
    if (a.quads.size() != b.quads.size()) __builtin_trap();  // the caches change nothing

    std::vector<LineBreak> breaks;
    FindLineBreaks(DecodeUtf8(text), style.language, breaks);
    Log::TakeCaptured();
    return 0;
}
