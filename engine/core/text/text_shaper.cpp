// HarfBuzz shaping of runs, with the run cache.
#include "engine/core/text/text_shaper.h"

#include <hb.h>

#include "engine/core/text/font_set.h"

namespace mower {

// HarfBuzz's script values are four-byte tags that fit a ScriptTag unchanged, which lets Shape
// cast them straight back to hb_script_t.
ScriptTag ScriptOf(char32_t cp) {
    static hb_unicode_funcs_t* const funcs = hb_unicode_funcs_get_default();
    return ScriptTag(hb_unicode_script(funcs, hb_codepoint_t(cp)));
}

// Unknown counts as neutral too, so a code point HarfBuzz has no script for need not split the
// text around it.
bool IsNeutralScript(ScriptTag script) {
    return script == ScriptTag(HB_SCRIPT_COMMON) || script == ScriptTag(HB_SCRIPT_INHERITED) ||
           script == ScriptTag(HB_SCRIPT_UNKNOWN);
}

// Switching off also empties the cache, so a reference Shape returned earlier must not be used
// after this.
void TextShaper::SetCaching(bool on) {
    caching_ = on;
    if (!on) cache_.clear();
}

const std::vector<ShapedGlyph>& TextShaper::Shape(std::u32string_view run, int font, bool rightToLeft,
                                                  ScriptTag script, std::string_view language, bool kerning) {
    if (caching_) {
        key_.clear();
        const auto put = [this](const void* p, std::size_t n) {
            key_.append(static_cast<const char*>(p), n);
        };
        put(&font, sizeof font);
        put(&script, sizeof script);
        key_ += char(rightToLeft ? 1 : 0);
        key_ += char(kerning ? 1 : 0);
        key_.append(language);
        // The language is the one part of varying length before the text; the zero marks where it
        // ends, so its bytes cannot pass for the start of the run.
        key_ += '\0';
        put(run.data(), run.size() * sizeof(char32_t));
        if (auto it = cache_.find(key_); it != cache_.end()) return it->second;
    }

    // Cleared first, so an empty run or a font that did not load yields no glyphs, and that empty
    // result is cached like any other.
    scratch_.clear();
    hb_font_t* hbFont = fonts_.ShapingFont(font);
    if (hbFont && !run.empty()) {
        // One buffer for the program: HarfBuzz buffers keep their storage between uses.
        static hb_buffer_t* const buffer = hb_buffer_create();
        // Reset also drops direction, script, language and flags, so all of them are set again for
        // each run.
        hb_buffer_reset(buffer);
        hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(run.data()), int(run.size()), 0,
                            int(run.size()));
        hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, hb_script_t(script));
        hb_buffer_set_language(buffer, language.empty()
                                           ? hb_language_get_default()
                                           : hb_language_from_string(language.data(), int(language.size())));
        // Joiners, direction marks and the like shape their neighbours and then leave no glyph.
        hb_buffer_set_flags(buffer, hb_buffer_flags_t(HB_BUFFER_FLAG_BOT | HB_BUFFER_FLAG_EOT |
                                                      HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES));
        // Value 0 from index 0 to the largest unsigned switches kerning off over the whole run;
        // with kerning on, no feature is passed and HarfBuzz's defaults apply.
        const hb_feature_t noKerning = {HB_TAG('k', 'e', 'r', 'n'), 0, 0, unsigned(-1)};
        hb_shape(hbFont, buffer, kerning ? nullptr : &noKerning, kerning ? 0 : 1);

        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        scratch_.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            // After shaping, the codepoint field holds the font's glyph index, no longer a
            // character.
            scratch_[i] = {info[i].codepoint, info[i].cluster, pos[i].x_advance, pos[i].x_offset,
                           pos[i].y_offset};
        }
    }
    if (!caching_) return scratch_;
    // Emptied before the insert, so the new entry survives and the map never exceeds the limit;
    // any miss may do this, which is why results last only until the next call.
    if (cache_.size() >= kMaxCachedRuns) cache_.clear();
    return cache_.emplace(key_, scratch_).first->second;
}

}  // namespace mower
