// The UI text dictionary: every game text except the consent texts, per language, loaded once
// at app start from the resource "locales" (one JSON object; each member is a language code
// whose value maps text keys to texts, in file order). Lookups answer in activeLanguage.
// Texts of right-to-left languages ("ar", "fa", "iw") come back with their characters reversed,
// counted as 16-bit text units, so digits and Latin words are reversed too. Each reversed text is
// noted with its logical order (platform/text_direction.h), so labels draw it right to left,
// joined and in reading order, while their text keeps the reversed form.
// Failures: a missing or unreadable resource is one error line and an empty dictionary; a missing
// language or key gives "" and one ordinary log line per lookup (no fallback to English).
// Limits: reversed surrogate pairs that no longer form a character become U+FFFD, since UTF-8
// cannot hold half a pair; the unit count is kept. Main thread only.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class Localizator : public Component {
    MOWER_COMPONENT(Localizator, Component)
public:
    // Code of the language GetTextValue(key) answers in.
    static inline std::string activeLanguage = "en";
    // The whole dictionary: language code -> (text key -> text).
    static inline std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>
        _localizedTexts;
    // The loaded language codes in file order (the order of GetLanguages()).
    static inline std::vector<std::string> languageCodes;

    static void Reflect(TypeBuilder<Localizator>& t);

    // Reads "locales" (run once at start as a boot step); a second call replaces the dictionary.
    static void InitilizeDictionary();
    static std::string GetTextValue(std::string_view key);
    static std::string GetTextValue(std::string_view key, std::string_view lang);
    // Display names of the loaded languages, upper case, in file order.
    static std::vector<std::string> GetLanguages();
    // `text` with {0}, {1}, ... replaced by args (a placeholder past the list stays as it is).
    // A reversed right-to-left text is filled in its logical order and then reversed again, so
    // every value lands where the translator put it and reads the right way round (12, not 21).
    static std::string Format(std::string_view text, const std::vector<std::string>& args);
    // `str` with its 16-bit text units in reverse order.
    static std::string Reverse(std::string_view str);
    static bool IsRightToLeft(std::string_view lang);
    // Empties the dictionary and resets the language (tests).
    static void Clear();
};

}  // namespace mower
