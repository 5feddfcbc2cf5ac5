// Embedding levels through FriBidi; line reordering of our own.
#include "engine/core/text/bidi.h"

#include <algorithm>

#include <fribidi.h>

namespace mower {

// Turns a paragraph into embedding levels, and a line's levels into display order.
// ResolveBidiLevels gives each code point a level through FriBidi; the levels of one line's items
// then go to ReorderByLevels, which answers with indices into that line. Levels start at zero, so
// an empty paragraph or a failed resolve reads as plain left to right text.
int ResolveBidiLevels(std::u32string_view paragraph, std::vector<std::uint8_t>& levels) {
    const int n = int(paragraph.size());
    levels.assign(std::size_t(n), 0);
    if (n == 0) return 0;
    static thread_local std::vector<FriBidiCharType> types;
    static thread_local std::vector<FriBidiBracketType> brackets;
    static thread_local std::vector<FriBidiLevel> resolved;
    types.resize(std::size_t(n));
    brackets.resize(std::size_t(n));
    resolved.resize(std::size_t(n));
    const auto* text = reinterpret_cast<const FriBidiChar*>(paragraph.data());
    fribidi_get_bidi_types(text, n, types.data());
    fribidi_get_bracket_types(text, n, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;  // the first strong letter decides
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, resolved.data()))
        return 0;  // out of memory: draw in logical order rather than nothing
    for (int i = 0; i < n; ++i) levels[std::size_t(i)] = std::uint8_t(resolved[std::size_t(i)]);
    return FRIBIDI_IS_RTL(direction) ? 1 : 0;
}

void ReorderByLevels(const std::vector<std::uint8_t>& levels, std::vector<int>& order) {
    const int n = int(levels.size());
    order.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) order[std::size_t(i)] = i;
    if (n == 0) return;
    // With no odd level present lowestOdd stays 255, the loop over levels does not run, and the
    // order stays logical.
    std::uint8_t highest = 0, lowestOdd = 255;
    for (std::uint8_t l : levels) {
        highest = std::max(highest, l);
        if (l % 2) lowestOdd = std::min(lowestOdd, l);
    }
    // For levels 0 1 2 2 1, level 2 swaps items 2 and 3, then level 1 reverses the last four
    // places, giving 0 4 2 3 1. The inner left to right run is turned twice and so keeps its
    // reading order.
    for (int level = highest; level >= int(lowestOdd) && level > 0; --level) {
        for (int i = 0; i < n;) {
            if (levels[std::size_t(order[std::size_t(i)])] < level) {
                ++i;
                continue;
            }
            int j = i;
            while (j < n && levels[std::size_t(order[std::size_t(j)])] >= level) ++j;
            std::reverse(order.begin() + i, order.begin() + j);
            i = j;
        }
    }
}

}  // namespace mower
