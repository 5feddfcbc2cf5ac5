// Locale tags to the engine's language names, shared by the desktop and browser devices.
#include "engine/core/locale_name.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace mower {

// Turns a language and country code into a language name, working on copies with the case evened
// out. Chinese is settled first, as it alone depends on the country; other languages are cut to
// their primary code and looked up in a fixed table. A code that is not in the table, or an empty
// one, gives "Unknown".
std::string LanguageNameFromLocale(const std::string& languageIn, const std::string& countryIn) {
    std::string lang = languageIn, country = countryIn;
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(lang.begin(), lang.end(), lang.begin(), [](unsigned char c) { return std::tolower(c); });
    std::transform(country.begin(), country.end(), country.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    // "zh-Hant" arrives as one language string on some systems.
    if (lang.rfind("zh", 0) == 0) {
        // The language is lower case by now, hence "hant". "zh" with country "tw" gives
        // traditional; "zh" with "CN" or no country gives simplified.
        bool traditional =
            lang.find("hant") != std::string::npos || country == "TW" || country == "HK" || country == "MO";
        return traditional ? "ChineseTraditional" : "ChineseSimplified";
    }
    // "en_US" becomes "en". Without a separator find_first_of returns npos and substr keeps the
    // whole string.
    lang = lang.substr(0, lang.find_first_of("-_"));
    // Keys must be lower case to match. Several codes can share a name: "iw" and "in" are the
    // older codes for "he" and "id".
    static const std::map<std::string, std::string> kNames = {
        {"af", "Afrikaans"},  {"ar", "Arabic"},     {"eu", "Basque"},        {"be", "Belarusian"},
        {"bg", "Bulgarian"},  {"ca", "Catalan"},    {"cs", "Czech"},         {"da", "Danish"},
        {"nl", "Dutch"},      {"en", "English"},    {"et", "Estonian"},      {"fo", "Faroese"},
        {"fi", "Finnish"},    {"fr", "French"},     {"de", "German"},        {"el", "Greek"},
        {"he", "Hebrew"},     {"iw", "Hebrew"},     {"hu", "Hungarian"},     {"is", "Icelandic"},
        {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"},       {"ja", "Japanese"},
        {"ko", "Korean"},     {"lv", "Latvian"},    {"lt", "Lithuanian"},    {"nb", "Norwegian"},
        {"nn", "Norwegian"},  {"no", "Norwegian"},  {"pl", "Polish"},        {"pt", "Portuguese"},
        {"ro", "Romanian"},   {"ru", "Russian"},    {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"},
        {"sk", "Slovak"},     {"sl", "Slovenian"},  {"es", "Spanish"},       {"sv", "Swedish"},
        {"th", "Thai"},       {"tr", "Turkish"},    {"uk", "Ukrainian"},     {"vi", "Vietnamese"},
        {"hi", "Hindi"},
    };
    auto it = kNames.find(lang);
    return it == kNames.end() ? "Unknown" : it->second;
}

}  // namespace mower
