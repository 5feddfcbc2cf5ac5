// The rich-text tags labels may carry ("<b>", "<i>", "<color=#rrggbb>", "<size=N>" and their
// closing tags, as the consent texts do): the label keeps them in its text and they are never
// drawn. With rich text on, the layout reads them (a bold span draws bold); with it off, the
// drawing takes them out here. Only those exact, well-formed tags go; any other "<" is text.
#pragma once

#include <string>
#include <string_view>

namespace mower {

// True when `text` holds at least one tag that StripRichTags removes.
bool HasRichTags(std::string_view text);
// `text` without its rich-text tags.
std::string StripRichTags(std::string_view text);

}  // namespace mower
