// Text for the renderer: the font set (resources/fonts.json), the glyph atlas and laid-out text
// kept per owner (a UI Text or a TextMesh), so a label that did not change is not laid out again.
// A layout is redone when its text, style or rectangle changed, or when the atlas was rebuilt
// (its quads point at texels that are gone). Owners not drawn for a while are forgotten.
// A text the dictionary handed out reversed is laid out in its logical order (text_direction.h).
// CPU only: the GL side uploads the atlas's dirty rectangle.
// Fonts are read at the first text drawn, and again after a font package arrived
// (font_packages.h), when every text is laid out anew. Without fonts.json text draws nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/text/font_set.h"
#include "engine/core/text/glyph_atlas.h"
#include "engine/core/text/text_layout.h"

namespace mower {

class TextCache {
public:
    TextCache();
    ~TextCache();

    // Loads the fonts on first call and after a font package arrived. False when no font could
    // be loaded (logged once per load).
    bool Ready();
    // The layout of `text` for `owner`, made again only when something it depends on changed.
    const TextLayoutResult& Layout(const void* owner, std::string_view text, const TextStyle& style,
                                   glm::vec2 rect);
    // The language texts are in unless they say otherwise: the device's, normalized.
    const std::string& DefaultLanguage();
    // Line height in pixels of the role's primary font at `pixelSize` (for 3D text sizing).
    float LineHeight(FontRole role, float pixelSize);

    GlyphAtlas* atlas() { return atlas_.get(); }
    std::uint32_t generation() const;

    // Call once per frame, after drawing: forgets owners unseen for a few seconds of frames.
    void EndFrame();
    int Layouts() const { return layoutsLastFrame_; }  // layouts redone in the last frame (tests)
    int Cached() const { return int(entries_.size()); }
    // Missing-glyph boxes among the texts laid out for the last frame drawn (the browser's
    // test reads it: a language whose faces arrived draws none).
    int MissingGlyphs() const { return missingLastFrame_; }
    const FontSet& fonts() const { return fonts_; }
    // The last frame's count of the most recent cache (one renderer per process).
    static int MissingGlyphsLastFrame();

private:
    struct Entry {
        std::string text;  // as the owner holds it
        TextStyle style;
        glm::vec2 rect{0.0f};
        TextLayoutResult result;
        std::uint64_t lastFrame = 0;
    };
    static bool SameStyle(const TextStyle& a, const TextStyle& b);

    bool tried_ = false;
    std::uint32_t fontsGeneration_ = 0;  // FontPackages::Generation() at the last load
    int loads_ = 0;
    int missingThisFrame_ = 0, missingLastFrame_ = 0;
    bool ready_ = false;
    FontSet fonts_;
    std::unique_ptr<GlyphAtlas> atlas_;
    std::unique_ptr<TextLayout> layout_;
    std::unordered_map<const void*, Entry> entries_;
    std::uint64_t frame_ = 0;
    int layoutsThisFrame_ = 0, layoutsLastFrame_ = 0;
    TextLayoutResult empty_;
    std::string deviceLanguage_, defaultLanguage_;
    bool languageKnown_ = false;
};

}  // namespace mower
