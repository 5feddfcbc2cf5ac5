// Where a line may end: the character classes our word wrapping needs, by small tables of our
// own. Spaces are handled by the layout itself; this file says where scripts written without
// spaces (Chinese, Japanese, Korean syllables) may break, which punctuation must not start or
// end a line there, and which marks must never be split from the letter before them.
// Limits: Thai, Lao and Khmer have no word dictionary here, so they break only at spaces (and at
// any letter when one word is wider than the line).
#pragma once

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

// A line may break between `before` and `after`, which are both drawn glyphs, without a space:
// true next to an ideograph, kana or Hangul syllable, unless punctuation forbids it.
bool CanBreakBetween(char32_t before, char32_t after);

// Combining marks (accents, Thai and Devanagari vowel signs, Arabic and Hebrew points) belong to
// the letter before them: a forced break never falls just before one.
bool IsCombiningMark(char32_t cp);

}  // namespace mower
