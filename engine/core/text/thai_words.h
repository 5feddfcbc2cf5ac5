// Word boundaries inside Thai text, which writes no spaces between words. The desktop finds
// them with libthai's dictionary; a build without it (the browser's) finds none, so Thai there
// breaks only at spaces and, for a word wider than its line, between clusters.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace mower {

// True when this build has a working word dictionary (false also when its file is missing).
bool ThaiWordsAvailable();

// Appends to `out` the positions j (0 < j < text.size()) inside runs of Thai letters where one
// word ends and the next begins, in increasing order. Run edges are not reported: the general
// line-breaking rules decide those.
void FindThaiWordBoundaries(std::u32string_view text, std::vector<std::size_t>& out);

}  // namespace mower
