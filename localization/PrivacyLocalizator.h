// The consent window's texts, separate from the game's text dictionary: nine keys in 38 languages,
// read once from the resource "privacy_texts" at the first lookup. The language follows the
// device's at the first GetTextValue and stays for the run. Right-to-left texts are kept in
// logical order, as written; the text layout orders them for display.
// Failures: a key the language lacks (Azerbaidjan has six of the nine) gives "" and an error
// line; a missing or malformed resource leaves every text "" with one error line.
// MOWER_CONSENT_LANGUAGE (a Language name) picks the language instead of the device, for
// previews of languages no device maps to (Persian, Hindi, ...). Main thread only.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class PrivacyLocalizator : public Component {
    MOWER_COMPONENT(PrivacyLocalizator, Component)
public:
    enum class Language {
        English,
        Russian,
        Azerbaidjan,
        Arabic,
        Vengerski,
        Vietnam,
        Greek,
        Ivrit,
        Indonesian,
        Spanish,
        Italian,
        ChineeseSimplified,
        Korean,
        Latvian,
        Litva,
        Germany,
        Niderland,
        Polish,
        Portuguese,
        Romanian,
        Serbian,
        Slovenia,
        Thai,
        Turkish,
        French,
        Hindi,
        Horvatski,
        Czhech,
        Sweden,
        Estonian,
        Japan,
        Bulgarian,
        Slovakian,
        Danish,
        Finnish,
        ChineseTraditional,
        Philippine,
        Persian,
    };
    static constexpr int kLanguageCount = 38;

    static inline Language activeLanguage = Language::English;
    static inline bool LanguageDefined = false;
    static inline std::map<Language, std::map<std::string, std::string, std::less<>>> _localizedTexts;

    static void Reflect(TypeBuilder<PrivacyLocalizator>& t);

    static std::string GetTextValue(std::string_view key);
    static std::string GetTextValueForLanguage(std::string_view key, Language lang);

    // The Language of an engine device-language name ("Ukrainian" -> Russian, unknown -> English).
    static Language FromDeviceLanguage(std::string_view deviceLanguage);
    static const std::vector<std::string>& LanguageNames();  // in enum order
    // Arabic, Ivrit and Persian read right to left.
    static bool IsRightToLeft(Language lang) {
        return lang == Language::Arabic || lang == Language::Ivrit || lang == Language::Persian;
    }
    // The language GetTextValue answers in (chosen on the first call).
    static Language ActiveLanguage();
    // Forgets the language choice and the loaded texts (tests, a fresh run).
    static void Reset();

private:
    static void EnsureLoaded();
    static inline bool loaded_ = false;
};

}  // namespace mower
