// The rich-text tags labels may carry ("<b>", "<i>", "<color=#rrggbb>", "<size=N>" and their
// closing tags, as the consent texts do): the label keeps them in its text, the drawing leaves
// them out. Only those exact, well-formed tags go; any other "<" is ordinary text.
// Limits: the tagged words are drawn in the label's own style (no bold or italic run yet).
#pragma once

#include <string>
#include <string_view>

namespace mower {

// True when `text` holds at least one tag that StripRichTags removes.
bool HasRichTags(std::string_view text);
// `text` without its rich-text tags.
std::string StripRichTags(std::string_view text);

}  // namespace mower
