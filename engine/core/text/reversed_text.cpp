// The table of reversed dictionary texts (platform/text_direction.h). It holds what the
// dictionary handed out, so it stays as small as the dictionary; a cap guards against a caller
// that notes every frame's text.
#include <unordered_map>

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
    table[std::string(reversed)] = std::string(logical);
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
    for (const auto& entry : table) {
        const std::string& r = entry.first;
        if (r.size() >= shown.size()) continue;
        if (shown.starts_with(r) && (!prefix || r.size() > prefix->first.size())) prefix = &entry;
        if (shown.ends_with(r) && (!suffix || r.size() > suffix->first.size())) suffix = &entry;
    }
    if (prefix && (!suffix || prefix->first.size() >= suffix->first.size()))
        return prefix->second + std::string(shown.substr(prefix->first.size()));
    if (suffix) return std::string(shown.substr(0, shown.size() - suffix->first.size())) + suffix->second;
    return std::string(shown);
}

void ForgetReversedTexts() {
    Table().clear();
}

}  // namespace mower
