// UTF-8 to code points and back, for text layout and the upper-case option.
// Decoding never reads past the end of the input; each ill-formed piece (a stray continuation
// byte, an overlong form, a surrogate, a value above U+10FFFF, a cut-off sequence) becomes one
// U+FFFD, so a damaged string still shows something and the rest of it stays readable.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mower {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point starting at text[pos] and moves pos past it (always by at least one
// byte while pos < text.size()). At or past the end it returns U+FFFD and leaves pos alone.
char32_t DecodeUtf8At(std::string_view text, std::size_t& pos);

// The whole string as code points.
std::u32string DecodeUtf8(std::string_view text);

// Appends cp as UTF-8; surrogates and values above U+10FFFF are written as U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

std::string EncodeUtf8(std::u32string_view text);

}  // namespace mower
