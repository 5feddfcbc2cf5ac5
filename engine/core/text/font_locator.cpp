// Installed fonts through fontconfig (desktop only; see font_locator.h).
#include "engine/core/text/font_locator.h"

#include <cctype>

#if MOWER_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace mower {

namespace {

// Looks up a font face by family and style through fontconfig, and accepts the answer only if both
// names agree apart from letter case. Find loads the configuration on its first call and keeps it
// for later ones until the destructor frees it. Builds without fontconfig compile a Find that
// reports nothing, which leaves the name comparison without a caller there.
[[maybe_unused]] bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

FontLocator::FontLocator() = default;

#if MOWER_HAVE_FONTCONFIG

FontLocator::~FontLocator() {
    if (config_) FcConfigDestroy(static_cast<FcConfig*>(config_));
}

std::optional<LocatedFont> FontLocator::Find(std::string_view family, std::string_view style) {
    // Marked before loading, so a configuration that failed to load is not tried again; later
    // calls see the null config and find nothing.
    if (!tried_) {
        tried_ = true;
        config_ = FcInitLoadConfigAndFonts();
    }
    FcConfig* config = static_cast<FcConfig*>(config_);
    if (!config || family.empty()) return std::nullopt;

    FcPattern* pattern = FcPatternCreate();
    // Fontconfig wants NUL-terminated text, which a string_view does not promise, hence the
    // copies.
    const std::string familyText(family), styleText(style.empty() ? "Regular" : style);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyText.c_str()));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(styleText.c_str()));
    // FcFontMatch expects both substitutions to have been applied to the pattern first.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;

    std::optional<LocatedFont> found;
    FcChar8* gotFamily = nullptr;
    FcChar8* gotStyle = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    // The match is merely the closest face, so its first family and style names are compared with
    // those asked for.
    if (FcPatternGetString(match, FC_FAMILY, 0, &gotFamily) == FcResultMatch &&
        FcPatternGetString(match, FC_STYLE, 0, &gotStyle) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        SameName(reinterpret_cast<const char*>(gotFamily), familyText) &&
        SameName(reinterpret_cast<const char*>(gotStyle), styleText)) {
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        // The path is copied into the result here, because the strings belong to the match and go
        // with it below.
        found = LocatedFont{reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(match);
    return found;
}

#else

FontLocator::~FontLocator() = default;

std::optional<LocatedFont> FontLocator::Find(std::string_view, std::string_view) {
    tried_ = true;  // nothing to ask: the fonts come bundled
    (void)config_;
    return std::nullopt;
}

#endif

}  // namespace mower
