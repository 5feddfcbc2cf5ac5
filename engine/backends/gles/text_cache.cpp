// Laid-out text per owner, and the fonts and atlas behind it.
#include "engine/backends/gles/text_cache.h"

#include "engine/core/text/font_packages.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/text_direction.h"

namespace mower {

namespace {
// Frames an owner may go undrawn before its layout is dropped (a hidden menu keeps it a while).
constexpr std::uint64_t kForgetAfterFrames = 600;
int g_missingLastFrame = 0;
}  // namespace

int TextCache::MissingGlyphsLastFrame() {
    return g_missingLastFrame;
}

TextCache::TextCache() = default;
TextCache::~TextCache() = default;

bool TextCache::Ready() {
    if (tried_) return ready_;
    const bool again = loads_++ > 0;
    tried_ = true;
    fontsGeneration_ = FontPackages::Generation();
    ready_ = false;
    entries_.clear();
    // The layout's shaped runs name fonts by their place in the old set.
    layout_.reset();
    const std::string config = Resources::PathOf("fonts.json");
    if (!fonts_.LoadConfigFile(config) || fonts_.PrimaryFont(FontRole::Ui) < 0) {
        Log::Error("text: no usable font (" + config + "); text is not drawn");
        return false;
    }
    if (atlas_)
        atlas_->Reset();
    else
        atlas_ = std::make_unique<GlyphAtlas>(fonts_);
    layout_ = std::make_unique<TextLayout>(fonts_, *atlas_);
    ready_ = true;
    if (again) Log::Info("text: fonts loaded again (a font package arrived)");
    return true;
}

std::uint32_t TextCache::generation() const {
    return atlas_ ? atlas_->Generation() : 0;
}

bool TextCache::SameStyle(const TextStyle& a, const TextStyle& b) {
    return a.role == b.role && a.fontSize == b.fontSize && a.alignH == b.alignH && a.alignV == b.alignV &&
           a.wrap == b.wrap && a.upperCase == b.upperCase && a.kerning == b.kerning &&
           a.lineSpacing == b.lineSpacing && a.snapToPixels == b.snapToPixels && a.language == b.language &&
           a.richText == b.richText;
}

const TextLayoutResult& TextCache::Layout(const void* owner, std::string_view text, const TextStyle& style,
                                          glm::vec2 rect) {
    if (!Ready()) return empty_;
    auto [it, added] = entries_.try_emplace(owner);
    Entry& e = it->second;
    e.lastFrame = frame_;
    if (!added && e.result.atlasGeneration == atlas_->Generation() && e.rect == rect && e.text == text &&
        SameStyle(e.style, style)) {
        missingThisFrame_ += e.result.missingGlyphs;
        return e.result;
    }
    e.text = text;
    e.style = style;
    e.rect = rect;
    e.result = layout_->Layout(LogicalOrderOf(text), style, rect);
    ++layoutsThisFrame_;
    missingThisFrame_ += e.result.missingGlyphs;
    return e.result;
}

const std::string& TextCache::DefaultLanguage() {
    const std::string device = Application::systemLanguage();
    if (!languageKnown_ || device != deviceLanguage_) {
        deviceLanguage_ = device;
        defaultLanguage_ = NormalizeLanguage(device);
        languageKnown_ = true;
    }
    return defaultLanguage_;
}

float TextCache::LineHeight(FontRole role, float pixelSize) {
    if (!Ready()) return pixelSize;
    float h = fonts_.VerticalMetrics(fonts_.PrimaryFont(role), pixelSize).LineHeight();
    return h > 0 ? h : pixelSize;
}

void TextCache::EndFrame() {
    ++frame_;
    layoutsLastFrame_ = layoutsThisFrame_;
    layoutsThisFrame_ = 0;
    missingLastFrame_ = g_missingLastFrame = missingThisFrame_;
    missingThisFrame_ = 0;
    // A font package arrived: load the set again before the next frame's first text (never
    // within a frame, where layouts handed out must stay valid).
    if (tried_ && fontsGeneration_ != FontPackages::Generation()) tried_ = false;
    if (frame_ % 120 != 0) return;
    std::erase_if(entries_,
                  [this](const auto& kv) { return frame_ - kv.second.lastFrame > kForgetAfterFrames; });
}

}  // namespace mower
