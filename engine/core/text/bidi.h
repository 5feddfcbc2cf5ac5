// Bidirectional order by the Unicode algorithm (UAX #9): FriBidi resolves the embedding level of
// every character of a paragraph (explicit marks, isolates, brackets, numbers and weak types
// included); the reordering of one line for display (rule L2) is ours, done on runs of the line.
// Paragraph direction comes from the first strong letter (rules P2, P3); a paragraph without one
// is left to right.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace mower {

// Levels of each character of one paragraph (no paragraph separators inside). Returns the
// paragraph's level: 0 left to right, 1 right to left.
int ResolveBidiLevels(std::u32string_view paragraph, std::vector<std::uint8_t>& levels);

// Rule L2: given the levels of a line's items in logical order, the items' indices in display
// order from left to right (highest level runs reversed first, down to the lowest odd level).
void ReorderByLevels(const std::vector<std::uint8_t>& levels, std::vector<int>& order);

}  // namespace mower
