// Upper case for the texts we show: Latin (ASCII, Latin-1, Extended-A/B, Vietnamese), Greek,
// Cyrillic, Armenian and full-width Latin, by a table of our own rather than the C library's
// locale, which phones and the web build do not agree on.
// Limits: one code point maps to one code point (so "ß" stays "ß"), no locale rules (Turkish
// "i" becomes "I", not "İ"), and Greek keeps its accents.
#pragma once

#include <string>
#include <string_view>

namespace mower {

// The upper-case form of cp, or cp itself when it has none in our table.
char32_t ToUpperCodePoint(char32_t cp);

// The upper-case form of a UTF-8 string; ill-formed bytes come back as U+FFFD.
std::string ToUpperUtf8(std::string_view text);

}  // namespace mower
