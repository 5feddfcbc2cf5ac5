// Character classes for wrapping, and break opportunities by the Unicode line-breaking rules
// through libunibreak, with a phrase preference of our own for Japanese.
#include "engine/core/text/line_break.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "engine/core/text/thai_words.h"

#if MOWER_HAVE_UNIBREAK
#include <linebreak.h>
#endif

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
static_assert(SortedApart(kCombining));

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
        case 0x200C:  // joiners and direction marks: the shaper and the bidi pass read them
        case 0x200D:
        case 0x200E:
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

bool IsCombiningMark(char32_t cp) {
    // Ideographs and Hangul fall in the table's widest gap; skip the scan for them.
    if (cp > 0x309A && cp < 0xFE00) return false;
    return InRanges(kCombining, cp);
}

namespace {

bool IsHiragana(char32_t c) {
    return c >= 0x3041 && c <= 0x309F;
}
bool IsKatakana(char32_t c) {
    return (c >= 0x30A0 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF);
}
bool IsKana(char32_t c) {
    return IsHiragana(c) || IsKatakana(c);
}
bool IsHan(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x3FFFF) || c == 0x3005;
}
// Particles that close a Japanese phrase (bunsetsu): a line may end after one and read well.
bool IsParticle(char32_t c) {
    switch (c) {
        case 0x3092:  // wo
        case 0x306F:  // ha
        case 0x304C:  // ga
        case 0x306B:  // ni
        case 0x3067:  // de
        case 0x3068:  // to
        case 0x306E:  // no
        case 0x3082:  // mo
        case 0x3078:  // he
        case 0x3084:  // ya
        case 0x304B:  // ka
        case 0x3088:  // yo
        case 0x306D:  // ne
            return true;
        default:
            return false;
    }
}
bool IsJapanesePunctuation(char32_t c) {
    return (c >= 0x3000 && c <= 0x3003) || c == 0xFF01 || c == 0xFF1F || c == 0xFF0C || c == 0xFF0E ||
           c == 0x300D || c == 0x300F || c == 0xFF09 || c == 0x3011;
}

// Small kana, the prolonged sound mark and iteration marks never start a line (the strict rule
// of Japanese typesetting; the library's default lets small kana start one).
bool NeverStartsALine(char32_t c) {
    switch (c) {
        case 0x3041:
        case 0x3043:
        case 0x3045:
        case 0x3047:
        case 0x3049:
        case 0x3063:
        case 0x3083:
        case 0x3085:
        case 0x3087:
        case 0x308E:
        case 0x3095:
        case 0x3096:
        case 0x30A1:
        case 0x30A3:
        case 0x30A5:
        case 0x30A7:
        case 0x30A9:
        case 0x30C3:
        case 0x30E3:
        case 0x30E5:
        case 0x30E7:
        case 0x30EE:
        case 0x30F5:
        case 0x30F6:
        case 0x30FC:
        case 0x3005:
        case 0x309D:
        case 0x309E:
        case 0x30FD:
        case 0x30FE:
            return true;
        default:
            return c >= 0x31F0 && c <= 0x31FF;
    }
}

// Where a Japanese line reads well when it ends: after punctuation, after a particle, after a
// run of two or more kana before a kanji (the end of an inflected word: 小さい|芝), and where
// kana or Han meet Latin letters or digits. A single okurigana inside a compound (芝刈り機,
// "lawn mower") is no boundary, so the word moves down whole.
bool PhraseBoundary(std::u32string_view text, std::size_t j) {
    const char32_t before = text[j - 1], after = text[j];
    if (IsJapanesePunctuation(before) || before == U' ' || after == U' ') return true;
    const bool cjkBefore = IsKana(before) || IsHan(before), cjkAfter = IsKana(after) || IsHan(after);
    if (cjkBefore != cjkAfter) return true;
    if (IsHiragana(before) && !IsHiragana(after)) {
        if (IsParticle(before)) return true;
        if (j >= 2 && IsHiragana(text[j - 2])) return true;
    }
    // A prolonged sound mark often ends a loan word: ビギナー|ミッション ("beginner mission").
    if (before == 0x30FC && IsKatakana(after)) return true;
    // A katakana loan word is a word of its own.
    if (IsKatakana(before) != IsKatakana(after) && before != 0x30FC && after != 0x30FC) return true;
    return false;
}

bool IsDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9) ||
           (c >= 0x0966 && c <= 0x096F) || (c >= 0x0E50 && c <= 0x0E59) || (c >= 0xFF10 && c <= 0xFF19);
}

bool EndsAToken(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x00A0 || c == U'.' || c == U',' || c == U'!' || c == U'?' ||
           c == U')' || c == U';' || c == U':' || c == 0x060C || c == 0x061F;
}

// "10 km", "5 kg", "3 кг": a short word right after a number and one space is its unit, and a
// line never ends between them (a unit written against the number is the rules' own case).
bool UnitAfterNumber(std::u32string_view text, std::size_t j) {
    if (j < 2 || text[j - 1] != U' ' || !IsDigit(text[j - 2]) || IsDigit(text[j]) || EndsAToken(text[j]))
        return false;
    std::size_t letters = 0, k = j;
    for (; k < text.size() && !EndsAToken(text[k]); ++k) {
        if (IsDigit(text[k])) return false;
        if (!IsCombiningMark(text[k])) ++letters;
    }
    return letters <= 3;
}

}  // namespace

#if !MOWER_HAVE_UNIBREAK
// Builds without libunibreak (the browser's, whose source package could not be fetched) use a
// reduced rule set: a mandatory break after a newline, a break opportunity after spaces and
// hyphens and around ideographs and kana, none before closing punctuation.
namespace {
enum : char { LINEBREAK_MUSTBREAK = 0, LINEBREAK_ALLOWBREAK = 1, LINEBREAK_NOBREAK = 2 };
bool IsIdeographic(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}
bool ClosesAPhrase(char32_t c) {
    return std::u32string_view(U".,;:!?)]}%\u3001\u3002\uFF0C\uFF0E\uFF09\u300D\u300F\u3011").find(c) !=
           std::u32string_view::npos;
}
void init_linebreak() {}
void set_linebreaks_utf32(const char32_t* s, std::size_t n, const char*, char* out) {
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = s[i], next = i + 1 < n ? s[i + 1] : 0;
        char b = LINEBREAK_NOBREAK;
        if (c == U'\n')
            b = LINEBREAK_MUSTBREAK;
        else if (i + 1 == n)
            b = LINEBREAK_MUSTBREAK;
        else if (ClosesAPhrase(next) || next == U' ')
            b = LINEBREAK_NOBREAK;
        else if (c == U' ' || c == U'-' || IsIdeographic(c) || IsIdeographic(next))
            b = LINEBREAK_ALLOWBREAK;
        out[i] = b;
    }
}
using utf32_t = char32_t;
}  // namespace
#endif

namespace {

// A word boundary the dictionary reports is used only where it keeps Thai clusters whole: never
// before a vowel or tone mark written over, under or after the consonant (nor the repetition
// and abbreviation signs, which belong to the word before), never after a vowel written before
// its consonant.
bool ThaiBreakKeepsClusters(std::u32string_view text, std::size_t j) {
    const char32_t before = text[j - 1], after = text[j];
    if (IsCombiningMark(after)) return false;
    switch (after) {
        case 0x0E2F:  // paiyannoi, except where it opens "ฯลฯ" ("and so on")
            return j + 2 < text.size() && text[j + 1] == 0x0E25 && text[j + 2] == 0x0E2F &&
                   !(before >= 0x0E40 && before <= 0x0E44);
        case 0x0E30:  // sara a
        case 0x0E32:  // sara aa
        case 0x0E33:  // sara am
        case 0x0E45:  // lakkhangyao
        case 0x0E46:  // mai yamok
            return false;
        default:
            break;
    }
    return !(before >= 0x0E40 && before <= 0x0E44);
}

}  // namespace

void FindLineBreaks(std::u32string_view text, std::string_view language, std::vector<LineBreak>& out) {
    static std::once_flag once;
    std::call_once(once, [] { init_linebreak(); });

    const std::size_t n = text.size();
    out.assign(n + 1, LineBreak::None);
    if (n == 0) return;
    // The library's language names its tailorings by the primary subtag ("ja", "zh", "ko").
    std::string lang(language.substr(0, language.find('-')));
    static thread_local std::vector<char> raw;
    raw.resize(n);
    set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(text.data()), n,
                         lang.empty() ? nullptr : lang.c_str(), raw.data());

    bool japanese = lang == "ja";
    for (std::size_t i = 0; i < n && !japanese; ++i) japanese = IsKana(text[i]);

    for (std::size_t j = 1; j < n; ++j) {
        switch (raw[j - 1]) {
            case LINEBREAK_MUSTBREAK:
                out[j] = LineBreak::Mandatory;
                break;
            case LINEBREAK_ALLOWBREAK:
                if (japanese && NeverStartsALine(text[j])) break;
                if (UnitAfterNumber(text, j)) break;
                out[j] = japanese && !PhraseBoundary(text, j) ? LineBreak::Allowed : LineBreak::Preferred;
                break;
            default:
                break;
        }
    }
    // Thai writes no spaces between words, and the rules alone find no break inside a run of
    // it: the dictionary's word boundaries join the rules' own.
    static thread_local std::vector<std::size_t> words;
    words.clear();
    FindThaiWordBoundaries(text, words);
    for (std::size_t j : words)
        if (out[j] == LineBreak::None && ThaiBreakKeepsClusters(text, j)) out[j] = LineBreak::Preferred;
    out[n] = LineBreak::Mandatory;
}

}  // namespace mower
