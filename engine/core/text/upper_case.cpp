// Upper-case table: most small letters sit at a fixed distance from their capitals, or pair up
// as capital/small on neighbouring code points, so ranges cover nearly everything; the rest are
// listed one by one.
#include "engine/core/text/upper_case.h"

#include "engine/core/text/utf8.h"

namespace mower {
namespace {

// Small letters first..last sit at cp - offset (ASCII is handled before the tables).
struct OffsetRange {
    char32_t first, last, offset;
};

constexpr OffsetRange kOffsetRanges[] = {
    {0x00E0, 0x00F6, 0x20},  // à..ö
    {0x00F8, 0x00FE, 0x20},  // ø..þ (÷ between them has no capital)
    {0x03B1, 0x03C1, 0x20},  // α..ρ
    {0x03C3, 0x03CB, 0x20},  // σ..ϋ
    {0x0430, 0x044F, 0x20},  // а..я
    {0x0450, 0x045F, 0x50},  // ѐ..џ
    {0x0561, 0x0586, 0x30},  // Armenian
    {0xFF41, 0xFF5A, 0x20},  // full-width a..z
};

// Capital/small pairs on neighbouring code points; `smallIsOdd` says which of the two is small.
struct PairRange {
    char32_t first, last;
    bool smallIsOdd;
};

constexpr PairRange kPairRanges[] = {
    {0x0100, 0x012F, true},   // Ā ā .. Į į
    {0x0132, 0x0137, true},   // Ĳ ĳ .. Ķ ķ
    {0x0139, 0x0148, false},  // Ĺ ĺ .. Ň ň
    {0x014A, 0x0177, true},   // Ŋ ŋ .. Ŷ ŷ
    {0x0179, 0x017E, false},  // Ź ź .. Ž ž
    {0x01CD, 0x01DC, false},  // Ǎ ǎ .. Ǜ ǜ
    {0x01DE, 0x01EF, true},   // Ǟ ǟ .. Ǯ ǯ
    {0x01F8, 0x021F, true},   // Ǹ ǹ .. Ȟ ȟ (Romanian ș ț)
    {0x0222, 0x0233, true},   // Ȣ ȣ .. Ȳ ȳ
    {0x0460, 0x0481, true},   // old Cyrillic
    {0x048A, 0x04BF, true},   // Ҋ ҋ .. Ҿ ҿ
    {0x04C1, 0x04CE, false},  // Ӂ ӂ .. Ӎ ӎ
    {0x04D0, 0x052F, true},   // Ӑ ӑ .. Ԯ ԯ
    {0x1EA0, 0x1EFF, true},   // Vietnamese Ạ ạ .. Ỿ ỿ
};

struct Single {
    char32_t small, capital;
};

constexpr Single kSingles[] = {
    {0x00B5, 0x039C},  // micro sign → Μ
    {0x00FF, 0x0178},  // ÿ → Ÿ
    {0x0131, U'I'},    // dotless ı
    {0x017F, U'S'},    // long s
    {0x0180, 0x0243},  // ƀ
    {0x0183, 0x0182},  // ƃ
    {0x0185, 0x0184},  // ƅ
    {0x0188, 0x0187},  // ƈ
    {0x018C, 0x018B},  // ƌ
    {0x0192, 0x0191},  // ƒ
    {0x01A1, 0x01A0},  // ơ (Vietnamese)
    {0x01B0, 0x01AF},  // ư (Vietnamese)
    {0x0259, 0x018F},  // ə (Azerbaijani)
    {0x03AC, 0x0386},  // ά
    {0x03AD, 0x0388},  // έ
    {0x03AE, 0x0389},  // ή
    {0x03AF, 0x038A},  // ί
    {0x03C2, 0x03A3},  // final ς → Σ
    {0x03CC, 0x038C},  // ό
    {0x03CD, 0x038E},  // ύ
    {0x03CE, 0x038F},  // ώ
    {0x04CF, 0x04C0},  // ӏ
    {0x01C6, 0x01C4},  // ǆ
};

}  // namespace

char32_t ToUpperCodePoint(char32_t cp) {
    if (cp < 0x80) return (cp >= U'a' && cp <= U'z') ? cp - 0x20 : cp;
    for (const OffsetRange& r : kOffsetRanges) {
        if (cp >= r.first && cp <= r.last) return cp - r.offset;
    }
    for (const PairRange& r : kPairRanges) {
        if (cp >= r.first && cp <= r.last) {
            // The capital always comes first in a pair.
            const bool odd = (cp & 1) != 0;
            return odd == r.smallIsOdd ? cp - 1 : cp;
        }
    }
    for (const Single& s : kSingles) {
        if (cp == s.small) return s.capital;
    }
    return cp;
}

std::string ToUpperUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) AppendUtf8(out, ToUpperCodePoint(DecodeUtf8At(text, pos)));
    return out;
}

}  // namespace mower
