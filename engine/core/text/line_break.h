// Where a line may end. Break opportunities follow the Unicode line-breaking rules (UAX #14,
// through libunibreak): between ideographs and kana, never before closing punctuation or small
// kana, never between a number and a unit or sign written against it ("10%", "5kg"), nor (our
// own rule) between a number and a short unit after one space ("10 km", "5 кг"). Japanese
// also gets a preference for ending lines at phrase boundaries (after particles, punctuation,
// at script changes), so a line never ends inside a word like the one for "lawn mower" while a
// better place fits; any rule-allowed place is used only when no phrase fits on a line.
// Thai also breaks between words, which it writes without spaces: the boundaries come from a
// word dictionary (libthai) where the build has one. Limits: Lao and Khmer, and Thai in builds
// without the dictionary (the browser's), break only at spaces (and, when one word is wider
// than the line, between clusters, never inside one).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace mower {

// How the layout treats a code point before it looks for a glyph.
enum class CharKind {
    Glyph,           // drawn
    BreakSpace,      // a space a line may break at; dropped at the end of a wrapped line
    ZeroWidthBreak,  // no width, no glyph, but a line may break here (U+200B)
    Newline,         // ends the line
    Invisible,       // no width and no glyph (controls, joiners, byte-order mark)
};

CharKind ClassifyChar(char32_t cp);

enum class LineBreak : std::uint8_t {
    None,       // the rules forbid a break here
    Allowed,    // the rules allow one, but it splits a phrase (Japanese)
    Preferred,  // a good place to end a line
    Mandatory,  // a forced break (the end of the text, a line separator)
};

// out[j] says whether a line may end before text[j], for j in 0..size (out[0] is None, out[size]
// is Mandatory). `language` is a normalized tag (NormalizeLanguage) and selects the rules'
// tailorings. Newlines are expected to have been split off already.
void FindLineBreaks(std::u32string_view text, std::string_view language, std::vector<LineBreak>& out);

// Combining marks (accents, Thai and Devanagari vowel signs, Arabic and Hebrew points) belong to
// the letter before them: a forced break never falls just before one.
bool IsCombiningMark(char32_t cp);

}  // namespace mower
