// Maps a locale ("pt_BR", "zh-Hant-TW", "sr") to the engine's language name ("Portuguese",
// "ChineseTraditional"); "Unknown" for anything else.
#pragma once

#include <string>

namespace mower {

std::string LanguageNameFromLocale(const std::string& language, const std::string& country);

}  // namespace mower
