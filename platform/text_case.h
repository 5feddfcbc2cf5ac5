// Upper case of the texts the game shows, the same table the labels draw with (Latin, Greek,
// Cyrillic, Armenian, full-width Latin; one code point to one, no locale rules). Implemented by
// the engine's text code; ill-formed UTF-8 comes back as U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace mower {

std::string ToUpperUtf8(std::string_view text);

}  // namespace mower
