// UTF-8 decoding with one U+FFFD per maximal ill-formed subpart (the Unicode recommendation),
// which is also what browsers do, so our texts look the same in the web build.
#include "engine/core/text/utf8.h"

#include <cstdint>

namespace mower {
namespace {

constexpr bool IsContinuation(std::uint8_t b) {
    return (b & 0xC0) == 0x80;
}

}  // namespace

char32_t DecodeUtf8At(std::string_view text, std::size_t& pos) {
    if (pos >= text.size()) return kReplacementCharacter;
    const auto lead = std::uint8_t(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }

    int length = 0;
    char32_t cp = 0;
    // The allowed range of the second byte is where overlongs, surrogates and values above
    // U+10FFFF are ruled out; later bytes only need to be continuations.
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // 0x80..0xC1 and 0xF5..0xFF never start a sequence.
        ++pos;
        return kReplacementCharacter;
    }

    std::size_t i = pos + 1;
    for (int n = 1; n < length; ++n, ++i) {
        if (i >= text.size()) {
            pos = i;
            return kReplacementCharacter;
        }
        const auto b = std::uint8_t(text[i]);
        const bool ok = n == 1 ? (b >= low && b <= high) : IsContinuation(b);
        if (!ok) {
            // The offending byte is not consumed: it may start the next character.
            pos = i;
            return kReplacementCharacter;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos = i;
    return cp;
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) out.push_back(DecodeUtf8At(text, pos));
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementCharacter;
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) AppendUtf8(out, cp);
    return out;
}

}  // namespace mower
