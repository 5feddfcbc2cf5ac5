// Rich-text tags left out of the drawn text.
#include "engine/core/text/rich_tags.h"

#include <cctype>

namespace mower {
namespace {

// Length of the tag at the start of `s`, or 0 when none starts there.
std::size_t TagAt(std::string_view s) {
    static constexpr std::string_view kPlain[] = {"<b>", "</b>", "<i>", "</i>", "</color>", "</size>"};
    for (std::string_view tag : kPlain)
        if (s.substr(0, tag.size()) == tag) return tag.size();
    // Gives the length through '>', or 0 unless 1 to 16 accepted characters lead straight to it:
    // "<color=#ffcc00>" has 7 + 7 bytes before '>', so 15.
    auto valued = [&](std::string_view open, auto valueChar) -> std::size_t {
        if (s.substr(0, open.size()) != open) return 0;
        std::size_t i = open.size();
        while (i < s.size() && i < open.size() + 16 && valueChar(static_cast<unsigned char>(s[i]))) ++i;
        return i > open.size() && i < s.size() && s[i] == '>' ? i + 1 : 0;
    };
    if (std::size_t n = valued("<color=", [](unsigned char c) { return std::isalnum(c) || c == '#'; }))
        return n;
    // Any other character stops the scan short of '>', so "<size=50%>" gives 0 and stays as text.
    return valued("<size=", [](unsigned char c) { return std::isdigit(c) || c == '.'; });
}

}  // namespace

bool HasRichTags(std::string_view text) {
    // The search resumes one byte after a '<' that opens no tag, so "<<b>" still counts.
    for (std::size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1))
        if (TagAt(text.substr(i))) return true;
    return false;
}

std::string StripRichTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<')
            if (std::size_t n = TagAt(text.substr(i))) {
                i += n;
                continue;
            }
        // A '<' that opens no tag is copied here like other bytes.
        out += text[i++];
    }
    return out;
}

}  // namespace mower
