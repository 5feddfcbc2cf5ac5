// Character classes for wrapping. The punctuation lists are the common "kinsoku" sets of
// Japanese and Chinese typesetting, trimmed to the characters our texts can contain.
#include "engine/core/text/line_break.h"

#include <algorithm>
#include <iterator>

namespace mower {

namespace {

struct Range {
    char32_t first, last;
};

template <std::size_t N>
bool InRanges(const Range (&ranges)[N], char32_t cp) {
    // Tables are sorted; they are short enough that a linear scan beats anything clever.
    for (const Range& r : ranges) {
        if (cp < r.first) return false;
        if (cp <= r.last) return true;
    }
    return false;
}

// Scripts written without spaces between words.
constexpr Range kBreakAnywhere[] = {
    {0x1100, 0x11FF},    // Hangul jamo
    {0x2E80, 0x2FDF},    // CJK radicals
    {0x3000, 0x303F},    // CJK symbols and punctuation
    {0x3040, 0x30FF},    // hiragana, katakana
    {0x3100, 0x31BF},    // bopomofo, Hangul compatibility jamo
    {0x31F0, 0x31FF},    // katakana extensions
    {0x3400, 0x4DBF},    // CJK extension A
    {0x4E00, 0x9FFF},    // CJK unified ideographs
    {0xAC00, 0xD7AF},    // Hangul syllables
    {0xF900, 0xFAFF},    // CJK compatibility ideographs
    {0xFF00, 0xFFEF},    // full-width and half-width forms
    {0x20000, 0x3FFFF},  // CJK extensions B and later
};

constexpr Range kCombining[] = {
    {0x0300, 0x036F},  // combining diacritics
    {0x0483, 0x0489},  // Cyrillic
    {0x0591, 0x05BD},  // Hebrew points and accents
    {0x05BF, 0x05BF},  // Hebrew
    {0x05C1, 0x05C2},  // Hebrew
    {0x05C4, 0x05C5},  // Hebrew
    {0x05C7, 0x05C7},  // Hebrew
    {0x0610, 0x061A},  // Arabic
    {0x064B, 0x065F},  // Arabic vowel marks
    {0x0670, 0x0670},  // Arabic
    {0x06D6, 0x06DC},  // Arabic
    {0x06DF, 0x06E4},  // Arabic
    {0x06E7, 0x06E8},  // Arabic
    {0x06EA, 0x06ED},  // Arabic
    {0x0900, 0x0903},  // Devanagari
    {0x093A, 0x093C},  // Devanagari
    {0x093E, 0x094F},  // Devanagari vowel signs, virama
    {0x0951, 0x0957},  // Devanagari
    {0x0962, 0x0963},  // Devanagari
    {0x0E31, 0x0E31},  // Thai
    {0x0E34, 0x0E3A},  // Thai vowels above and below
    {0x0E47, 0x0E4E},  // Thai tone marks
    {0x1AB0, 0x1AFF},  // more diacritics
    {0x1DC0, 0x1DFF},  // more diacritics
    {0x200C, 0x200D},  // joiners stay with their letters
    {0x20D0, 0x20FF},  // marks for symbols
    {0x3099, 0x309A},  // kana voicing marks
    {0xFE00, 0xFE0F},  // variation selectors
    {0xFE20, 0xFE2F},  // half marks
};

// InRanges stops at the first range above cp, so the tables must be sorted and apart.
template <std::size_t N>
constexpr bool SortedApart(const Range (&ranges)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (ranges[i].first > ranges[i].last || (i > 0 && ranges[i - 1].last >= ranges[i].first))
            return false;
    }
    return true;
}
static_assert(SortedApart(kBreakAnywhere));
static_assert(SortedApart(kCombining));

// Must not start a line (closing brackets, stops, small kana, prolonged sound mark).
constexpr char32_t kNoBreakBefore[] = {
    U'!',   U')',   U',',   U'.',   U':',   U';',   U'?',   U']',   U'}',   0x00BB, 0x2019, 0x201D, 0x2026,
    0x203A, 0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019, 0x301B,
    0x301E, 0x301F, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x3095,
    0x3096, 0x309B, 0x309C, 0x309D, 0x309E, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5,
    0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FC, 0x30FD, 0x30FE, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A,
    0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF60, 0xFF61, 0xFF63, 0xFF64, 0xFF70,
};

// Must not end a line (opening brackets and quotes).
constexpr char32_t kNoBreakAfter[] = {
    U'(',   U'[',   U'{',   0x00AB, 0x2018, 0x201C, 0x2039, 0x3008, 0x300A, 0x300C, 0x300E,
    0x3010, 0x3014, 0x3016, 0x3018, 0x301A, 0x301D, 0xFF08, 0xFF3B, 0xFF5B, 0xFF5F, 0xFF62,
};

static_assert(std::is_sorted(std::begin(kNoBreakBefore), std::end(kNoBreakBefore)));
static_assert(std::is_sorted(std::begin(kNoBreakAfter), std::end(kNoBreakAfter)));

template <std::size_t N>
bool InSorted(const char32_t (&list)[N], char32_t cp) {
    return std::binary_search(std::begin(list), std::end(list), cp);
}

}  // namespace

CharKind ClassifyChar(char32_t cp) {
    switch (cp) {
        case U'\n':
        case U'\r':
        case 0x000B:  // vertical tab
        case 0x000C:  // form feed
        case 0x0085:  // next line
        case 0x2028:  // line separator
        case 0x2029:  // paragraph separator
            return CharKind::Newline;
        case U' ':
        case U'\t':
        case 0x1680:  // ogham space
        case 0x205F:  // medium mathematical space
        case 0x3000:  // ideographic space
            return CharKind::BreakSpace;
        case 0x200B:  // zero-width space
            return CharKind::ZeroWidthBreak;
        case 0x00AD:  // soft hyphen: we draw no hyphen, so it is simply not there
        case 0x200C:  // joiners only matter to shaping, which we do not do
        case 0x200D:
        case 0x200E:  // direction marks: the game orders right-to-left text itself
        case 0x200F:
        case 0x2060:  // word joiner
        case 0xFEFF:  // byte-order mark
            return CharKind::Invisible;
        default:
            break;
    }
    if (cp >= 0x2000 && cp <= 0x200A && cp != 0x2007) return CharKind::BreakSpace;  // 0x2007 is figure space
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return CharKind::Invisible;
    if (cp >= 0x202A && cp <= 0x202E) return CharKind::Invisible;  // embedding controls
    if (cp >= 0x2066 && cp <= 0x2069) return CharKind::Invisible;  // isolate controls
    return CharKind::Glyph;
}

bool CanBreakBetween(char32_t before, char32_t after) {
    // Asked for every character of every text: most are below the first spaceless script.
    if (before < kBreakAnywhere[0].first && after < kBreakAnywhere[0].first) return false;
    if (!InRanges(kBreakAnywhere, before) && !InRanges(kBreakAnywhere, after)) return false;
    if (IsCombiningMark(after)) return false;
    return !InSorted(kNoBreakBefore, after) && !InSorted(kNoBreakAfter, before);
}

bool IsCombiningMark(char32_t cp) {
    // Ideographs and Hangul fall in the table's widest gap; skip the scan for them.
    if (cp > 0x309A && cp < 0xFE00) return false;
    return InRanges(kCombining, cp);
}

}  // namespace mower
