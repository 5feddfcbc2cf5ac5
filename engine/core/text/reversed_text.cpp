// The table of reversed dictionary texts (platform/text_direction.h). It holds what the
// dictionary handed out, so it stays as small as the dictionary; a cap guards against a caller
// that notes every frame's text.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/core/text/utf8.h"
#include "platform/log.h"
#include "platform/text_direction.h"

namespace mower {

namespace {

constexpr std::size_t kMaxNoted = 4096;

std::unordered_map<std::string, std::string>& Table() {
    static std::unordered_map<std::string, std::string> table;
    return table;
}

// Noted reversed texts with placeholders, split at them ("}0{" once reversed): a label that
// holds such a text with values put in shows the reversal of a filled logical text.
std::vector<std::vector<std::string>>& Patterns() {
    static std::vector<std::vector<std::string>> patterns;
    return patterns;
}

// The literal pieces around reversed placeholders "}N{"; one piece when there is none.
std::vector<std::string> SplitAtReversedPlaceholders(std::string_view text) {
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '}') {
            std::size_t k = i + 1;
            while (k < text.size() && k - i <= 3 && text[k] >= '0' && text[k] <= '9') ++k;
            if (k > i + 1 && k < text.size() && text[k] == '{') {
                pieces.emplace_back();
                i = k + 1;
                continue;
            }
        }
        pieces.back() += text[i++];
    }
    return pieces;
}

bool MatchesPattern(std::string_view shown, const std::vector<std::string>& pieces) {
    if (!shown.starts_with(pieces.front()) || !shown.ends_with(pieces.back())) return false;
    if (pieces.front().size() + pieces.back().size() > shown.size()) return false;
    std::size_t at = pieces.front().size();
    const std::size_t end = shown.size() - pieces.back().size();
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
        const std::size_t found = shown.substr(0, end).find(pieces[i], at);
        if (found == std::string_view::npos) return false;
        at = found + pieces[i].size();
    }
    return at <= end;
}

std::string ReverseCodePoints(std::string_view text) {
    std::u32string cps = DecodeUtf8(text);
    std::reverse(cps.begin(), cps.end());
    return EncodeUtf8(cps);
}

bool IsRightToLeftLetter(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

}  // namespace

bool HasRightToLeftLetter(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (IsRightToLeftLetter(DecodeUtf8At(text, pos))) return true;
    }
    return false;
}

void NoteReversedText(std::string_view reversed, std::string_view logical) {
    if (reversed == logical || !HasRightToLeftLetter(reversed)) return;
    auto& table = Table();
    if (table.size() >= kMaxNoted && !table.count(std::string(reversed))) {
        static bool told = false;
        if (!told) Log::Error("text: too many reversed texts noted; later ones show in stored order");
        told = true;
        return;
    }
    auto [it, added] = table.insert_or_assign(std::string(reversed), std::string(logical));
    (void)it;
    if (!added) return;  // every lookup notes its text again
    std::vector<std::string> pieces = SplitAtReversedPlaceholders(reversed);
    if (pieces.size() > 1) Patterns().push_back(std::move(pieces));
}

bool FindReversedText(std::string_view reversed, std::string& logical) {
    const auto& table = Table();
    auto it = table.find(std::string(reversed));
    if (it == table.end()) return false;
    logical = it->second;
    return true;
}

std::string LogicalOrderOf(std::string_view shown) {
    const auto& table = Table();
    if (table.empty() || !HasRightToLeftLetter(shown)) return std::string(shown);
    if (auto it = table.find(std::string(shown)); it != table.end()) return it->second;
    // The longest noted text at either end; a count or a name was added to it.
    const std::pair<const std::string, std::string>* prefix = nullptr;
    const std::pair<const std::string, std::string>* suffix = nullptr;
    // The added part must not go on with a right-to-left letter: then the label holds a text
    // in reading order that merely starts like a reversed one (a consent text, typed input).
    const auto letterAt = [&](std::size_t pos) {
        std::size_t p = pos;
        return IsRightToLeftLetter(DecodeUtf8At(shown, p));
    };
    const auto letterBefore = [&](std::size_t end) {
        std::size_t start = end;
        while (start > 0 && (static_cast<unsigned char>(shown[start - 1]) & 0xC0) == 0x80) --start;
        if (start > 0) --start;
        return IsRightToLeftLetter(DecodeUtf8At(shown, start));
    };
    for (const auto& entry : table) {
        const std::string& r = entry.first;
        if (r.size() >= shown.size()) continue;
        if (shown.starts_with(r) && !letterAt(r.size()) && (!prefix || r.size() > prefix->first.size()))
            prefix = &entry;
        if (shown.ends_with(r) && !letterBefore(shown.size() - r.size()) &&
            (!suffix || r.size() > suffix->first.size()))
            suffix = &entry;
    }
    if (prefix && (!suffix || prefix->first.size() >= suffix->first.size()))
        return prefix->second + std::string(shown.substr(prefix->first.size()));
    if (suffix) return std::string(shown.substr(0, shown.size() - suffix->first.size())) + suffix->second;
    // A reversed format whose placeholders were filled in place with reversed values (what
    // Localizator::Format makes, and what filling "}0{" by hand makes): reversed whole.
    for (const auto& pieces : Patterns())
        if (MatchesPattern(shown, pieces)) return ReverseCodePoints(shown);
    return std::string(shown);
}

void ForgetReversedTexts() {
    Table().clear();
    Patterns().clear();
}

}  // namespace mower
