// Right-to-left texts that the text dictionary hands out reversed. The dictionary keeps its old
// contract (a text of "ar", "fa" or "iw" comes back with its characters in reverse order, which
// is what labels hold and what the scenario runner and stored data see); it notes each reversed
// text here with its logical order, and the labels draw the logical order, shaped and in the
// bidirectional order a reader expects. Implemented by the engine's text code. Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace mower {

// Remembers that `reversed` is `logical` reversed. Ignored unless the text has a right-to-left
// letter and differs from its reversal (a one-letter or all-digit text needs no restoring).
void NoteReversedText(std::string_view reversed, std::string_view logical);

// The order to lay `shown` out in: the logical text when `shown` is a noted reversed text;
// when a noted reversed text starts it (or ends it), that part restored and the rest kept in
// place, so "reversed prefix + 12" (a label with a count appended) reads "prefix 12"; when it
// is a noted reversed format ("}0{" where the translator wrote "{0}") with values filled in,
// its reversal; otherwise `shown` unchanged.
std::string LogicalOrderOf(std::string_view shown);

// The logical text of a noted reversed text, or nothing: for filling placeholders.
bool FindReversedText(std::string_view reversed, std::string& logical);

// Whether the text has a letter of a right-to-left script (Hebrew, Arabic, Syriac, Thaana, ...).
bool HasRightToLeftLetter(std::string_view text);

// Forgets every noted text (tests).
void ForgetReversedTexts();

}  // namespace mower
