// Consent texts by language.
#include "localization/PrivacyLocalizator.h"

#include <cstdlib>

#include "platform/app.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace mower {

// Answers consent text lookups from the "privacy_texts" resource, which is loaded on the first
// lookup rather than at boot. The language is chosen separately, on the first call that needs it:
// from the device, unless an environment variable names another. Both results are kept in static
// state until Reset. JSON language names are tied to the Language enum through their position in
// LanguageNames.
MOWER_REGISTER(PrivacyLocalizator)

const std::vector<std::string>& PrivacyLocalizator::LanguageNames() {
    // The position of a name is cast to Language and back, so this order must match the enum's.
    // The spellings are also what the JSON members and MOWER_CONSENT_LANGUAGE are compared with,
    // so correcting one here would stop it matching.
    static const std::vector<std::string> names = {
        "English",    "Russian",   "Azerbaidjan", "Arabic",   "Vengerski", "Vietnam",
        "Greek",      "Ivrit",     "Indonesian",  "Spanish",  "Italian",   "ChineeseSimplified",
        "Korean",     "Latvian",   "Litva",       "Germany",  "Niderland", "Polish",
        "Portuguese", "Romanian",  "Serbian",     "Slovenia", "Thai",      "Turkish",
        "French",     "Hindi",     "Horvatski",   "Czhech",   "Sweden",    "Estonian",
        "Japan",      "Bulgarian", "Slovakian",   "Danish",   "Finnish",   "ChineseTraditional",
        "Philippine", "Persian",
    };
    return names;
}

void PrivacyLocalizator::Reflect(TypeBuilder<PrivacyLocalizator>& t) {
    t.Static("activeLanguage", &activeLanguage).Static("LanguageDefined", &LanguageDefined);
}

PrivacyLocalizator::Language PrivacyLocalizator::FromDeviceLanguage(std::string_view device) {
    struct Pair {
        std::string_view device;
        Language lang;
    };
    // Keyed by the device's language names, which differ from those in LanguageNames: "Hungarian"
    // leads to Vengerski, for example. Belarusian and Ukrainian share the Russian texts, and a
    // name without a row gets English.
    static constexpr Pair kTable[] = {
        {"Russian", Language::Russian},
        {"Belarusian", Language::Russian},
        {"Ukrainian", Language::Russian},
        {"Arabic", Language::Arabic},
        {"ChineseTraditional", Language::ChineseTraditional},
        {"ChineseSimplified", Language::ChineeseSimplified},
        {"Czech", Language::Czhech},
        {"Dutch", Language::Niderland},
        {"Estonian", Language::Estonian},
        {"French", Language::French},
        {"German", Language::Germany},
        {"Greek", Language::Greek},
        {"Hebrew", Language::Ivrit},
        {"Hungarian", Language::Vengerski},
        {"Indonesian", Language::Indonesian},
        {"Italian", Language::Italian},
        {"Japanese", Language::Japan},
        {"Korean", Language::Korean},
        {"Latvian", Language::Latvian},
        {"Lithuanian", Language::Litva},
        {"Polish", Language::Polish},
        {"Portuguese", Language::Portuguese},
        {"Romanian", Language::Romanian},
        {"SerboCroatian", Language::Serbian},
        {"Slovenian", Language::Slovenia},
        {"Spanish", Language::Spanish},
        {"Swedish", Language::Sweden},
        {"Thai", Language::Thai},
        {"Turkish", Language::Turkish},
        {"Vietnamese", Language::Vietnam},
        {"Bulgarian", Language::Bulgarian},
        {"Slovak", Language::Slovakian},
        {"Danish", Language::Danish},
        {"Finnish", Language::Finnish},
    };
    for (const Pair& p : kTable)
        if (p.device == device) return p.lang;
    return Language::English;
}

void PrivacyLocalizator::EnsureLoaded() {
    if (loaded_) return;
    // Set before the load, so a missing or malformed resource is reported once and not read again
    // on each lookup. Only Reset allows another try.
    loaded_ = true;
    _localizedTexts.clear();
    JsonValue doc = Resources::LoadJson("privacy_texts");
    JsonValue languages = doc["languages"];
    if (!languages.IsObject()) {
        Log::Error("PrivacyLocalizator: privacy_texts has no \"languages\" object; consent texts are empty");
        return;
    }
    const auto& names = LanguageNames();
    for (const std::string& name : languages.MemberNames()) {
        // Stays -1 when the name is not in LanguageNames; the check below must reject that before
        // the index is cast to Language.
        int index = -1;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) index = int(i);
        JsonValue texts = languages[name];
        if (index < 0 || !texts.IsObject()) {
            Log::Error("PrivacyLocalizator: privacy_texts: \"" + name +
                       "\" is not a language of texts; skipped");
            continue;
        }
        auto& table = _localizedTexts[Language(index)];
        for (const std::string& key : texts.MemberNames()) {
            JsonValue v = texts[key];
            // Stricter than Localizator, which keeps other values as JSON text: here the entry is
            // left out, and a later lookup of its key logs an error.
            if (!v.IsString()) {
                Log::Error("PrivacyLocalizator: privacy_texts: " + name + "." + key +
                           " is not a text; skipped");
                continue;
            }
            table[key] = v.AsString();
        }
    }
}

std::string PrivacyLocalizator::GetTextValue(std::string_view key) {
    return GetTextValueForLanguage(key, ActiveLanguage());
}

PrivacyLocalizator::Language PrivacyLocalizator::ActiveLanguage() {
    // The choice is made once. A value put into activeLanguage while LanguageDefined is still
    // false is overwritten here, so code that sets the language itself must set both.
    if (!LanguageDefined) {
        activeLanguage = FromDeviceLanguage(Application::systemLanguage());
        // Checked after the device language has been stored, so an unknown name logs an error and
        // leaves the device's choice in place. An empty variable counts as unset.
        if (const char* forced = std::getenv("MOWER_CONSENT_LANGUAGE"); forced && *forced) {
            const auto& names = LanguageNames();
            bool known = false;
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == forced) activeLanguage = Language(i), known = true;
            if (!known)
                Log::Error(std::string("PrivacyLocalizator: MOWER_CONSENT_LANGUAGE names no language: ") +
                           forced);
        }
        LanguageDefined = true;
    }
    return activeLanguage;
}

// A language without a table and a table without the key end the same way, in an error line and an
// empty text; English is not tried instead.
std::string PrivacyLocalizator::GetTextValueForLanguage(std::string_view key, Language lang) {
    EnsureLoaded();
    auto table = _localizedTexts.find(lang);
    if (table != _localizedTexts.end()) {
        auto it = table->second.find(key);
        if (it != table->second.end()) return it->second;
    }
    const int index = int(lang);
    // The range check comes before the index is used, so a Language value outside the list is
    // logged as its number instead of reading past the names.
    const std::string name =
        index >= 0 && index < kLanguageCount ? LanguageNames()[index] : std::to_string(index);
    Log::Error("PrivacyLocalizator: no consent text \"" + std::string(key) + "\" in " + name);
    return "";
}

// Clearing both flags makes the next lookup read the resource and choose the language afresh, so a
// changed device language or environment variable then takes effect.
void PrivacyLocalizator::Reset() {
    activeLanguage = Language::English;
    LanguageDefined = false;
    loaded_ = false;
    _localizedTexts.clear();
}

}  // namespace mower
