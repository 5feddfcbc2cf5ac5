// Finds an installed font file by family and style name, so the font list names faces rather than
// the places one Linux distribution happens to keep them. Desktop builds ask fontconfig; builds
// without it (the web) find nothing here and use the fonts bundled under resources/.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mower {

struct LocatedFont {
    std::string path;
    int index = 0;  // face inside a collection (.ttc)
};

// The installed face whose family is exactly `family` (letter case aside) and whose style is
// `style` (e.g. "Regular", "Bold"); nothing when no such face is installed. A near match that
// fontconfig would substitute (another family) is refused: a wrong face is worse than the next
// one of the chain.
std::optional<LocatedFont> LocateInstalledFont(std::string_view family, std::string_view style);

}  // namespace mower
