// Finds an installed font file by family and style name, so the font list names faces rather than
// the places one Linux distribution happens to keep them. Desktop builds ask fontconfig; builds
// without it (the web) find nothing here and use the fonts bundled under resources/.
// A locator holds fontconfig's configuration while it lives (building it reads the font caches),
// so make one for a whole font list and let it go: nothing of fontconfig outlives it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mower {

struct LocatedFont {
    std::string path;
    int index = 0;  // face inside a collection (.ttc)
};

class FontLocator {
public:
    FontLocator();
    ~FontLocator();
    FontLocator(const FontLocator&) = delete;
    FontLocator& operator=(const FontLocator&) = delete;

    // The installed face whose family is exactly `family` (letter case aside) and whose style
    // is `style` (e.g. "Regular", "Bold"); nothing when no such face is installed. A near match
    // that fontconfig would substitute (another family) is refused: a wrong face is worse than
    // the next one of the chain.
    std::optional<LocatedFont> Find(std::string_view family, std::string_view style);

private:
    void* config_ = nullptr;  // FcConfig, created on the first Find
    bool tried_ = false;
};

}  // namespace mower
