// The UI text dictionary: loading, lookups, right-to-left reversal.
#include "localization/Localizator.h"

#include <algorithm>

#include "platform/app.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/text_case.h"
#include "platform/text_direction.h"

namespace mower {

// Loads the "locales" resource into a map from language code to key to text and answers lookups
// from it. Right-to-left texts are stored in logical order and reversed on each lookup. Each
// reversed form is noted beside its logical form, which is how Format and LocalizeText find the
// way back from a reversed text. Reversal works on 16-bit units, so two helpers convert from UTF-8
// and back. Lookups find nothing until the boot step at the end has filled the dictionary.
MOWER_REGISTER(Localizator)

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// UTF-8 to 16-bit units; each ill-formed byte becomes one U+FFFD.
std::u16string ToUnits(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        // A length of 0 means the byte cannot start a character. Bytes 0x80 to 0xC1 and 0xF5 to
        // 0xFF match no branch below and keep it. 0xC0 and 0xC1 could only begin overlong two-byte
        // forms, which is why the later overlong check looks at lengths 3 and 4 only.
        std::size_t len = 0;
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            cp = b & 0x1F;
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            cp = b & 0x0F;
            len = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            cp = b & 0x07;
            len = 4;
        }
        // A sequence cut short by the end of the text fails here, before the loop could read past
        // it.
        bool ok = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            // Each continuation byte adds six bits: C3 A9 starts with 0x03 and becomes (0x03 << 6)
            // | 0x29 = 0xE9.
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                   (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out.push_back(kReplacement);
            // Only one byte is skipped, so a good character right after a broken lead survives: C3
            // 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here; its upper ten bits are 0x3D and its lower ten 0x200,
            // giving the pair D83D DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

// Writes the shortest UTF-8 form of cp. It does not check for surrogates itself; FromUnits
// replaces unpaired ones before calling it.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// 16-bit units back to UTF-8; a surrogate without its partner becomes U+FFFD.
std::string FromUnits(const std::u16string& units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // Reversing a text puts the low half of a pair first. Two neighbours D83D DE00 D83D
            // DE01 become DE01 D83D DE00 D83D: the outer halves end up here, while the middle two
            // form a character again. Reversing twice therefore need not restore a text, so the
            // logical form is noted rather than recomputed.
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

// Every member value is taken as its text form: texts as they stand, anything else as JSON.
std::string TextForm(const JsonValue& v) {
    return v.IsString() ? v.AsString() : v.Dump();
}

}  // namespace

void Localizator::Reflect(TypeBuilder<Localizator>& t) {
    t.Static("activeLanguage", &activeLanguage).Static("languageCodes", &languageCodes);
}

void Localizator::InitilizeDictionary() {
    // Cleared before the load, so a failed reload leaves no texts of the previous dictionary
    // behind. activeLanguage is not touched.
    _localizedTexts.clear();
    languageCodes.clear();
    JsonValue doc = Resources::LoadJson("locales");  // a missing or broken file logs its own line
    if (doc.IsNull()) {
        Log::Error("Localizator: no text dictionary loaded; every text will be empty");
        return;
    }
    if (!doc.IsObject()) {
        Log::Error("Localizator: locales.json is not an object of languages; no texts loaded");
        return;
    }
    for (const std::string& code : doc.MemberNames()) {
        auto& texts = _localizedTexts[code];
        // The map sorts by code, so file order is kept separately. The code is listed before its
        // value is checked: a language whose value is not an object still appears, with no texts.
        languageCodes.push_back(code);
        const JsonValue lang = doc[code];
        if (!lang.IsObject()) {
            Log::Error("Localizator: language \"" + code + "\" is not an object of texts");
            continue;
        }
        for (const std::string& key : lang.MemberNames()) texts[key] = TextForm(lang[key]);
        // Known from the start, so a reversed text kept from an earlier run (a scheduled
        // reminder) still draws in reading order before anything looked it up.
        if (IsRightToLeft(code))
            for (const auto& [key, text] : texts) NoteReversedText(Reverse(text), text);
    }
}

std::string Localizator::GetTextValue(std::string_view key) {
    return GetTextValue(key, activeLanguage);
}

std::string Localizator::GetTextValue(std::string_view key, std::string_view lang) {
    // The maps compare with std::less<>, so a string_view can be looked up without building a
    // std::string first.
    auto language = _localizedTexts.find(lang);
    if (language == _localizedTexts.end()) {
        Log::Info("Localizator: no language \"" + std::string(lang) + "\" for text \"" + std::string(key) +
                  "\"");
        return {};
    }
    auto text = language->second.find(key);
    if (text == language->second.end()) {
        Log::Info("Localizator: no text \"" + std::string(key) + "\" in language \"" + std::string(lang) +
                  "\"");
        return {};
    }
    // Direction follows the language asked for, not activeLanguage, so GetLanguages gets each name
    // in its own language's form.
    if (!IsRightToLeft(lang)) return text->second;
    std::string reversed = Reverse(text->second);
    NoteReversedText(reversed, text->second);
    return reversed;
}

namespace {

// Fills in one pass from left to right. Inserted values are not scanned again, so an argument that
// itself contains "{0}" is kept as it is.
std::string FillPlaceholders(std::string_view text, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '{') {
            const std::size_t close = text.find('}', i + 1);
            // Allows one to three characters between the braces, so n stays at 999 or below and
            // cannot overflow. "{}" and "{1234}" are copied as plain text.
            if (close != std::string_view::npos && close > i + 1 && close - i <= 4) {
                std::size_t n = 0;
                bool digits = true;
                for (std::size_t k = i + 1; k < close; ++k) {
                    if (text[k] < '0' || text[k] > '9')
                        digits = false;
                    else
                        n = n * 10 + std::size_t(text[k] - '0');
                }
                if (digits && n < args.size()) {
                    out += args[n];
                    i = close + 1;
                    continue;
                }
            }
        }
        // Also reached by a brace that is no usable placeholder: only the "{" is copied, and
        // scanning goes on with the character after it.
        out += text[i++];
    }
    return out;
}

}  // namespace

std::string Localizator::Format(std::string_view text, const std::vector<std::string>& args) {
    std::string logical;
    // In a reversed text the placeholder reads "}0{", which FillPlaceholders would not recognise.
    // A text with no noted logical form is filled directly.
    if (!FindReversedText(text, logical)) return FillPlaceholders(text, args);
    const std::string filled = FillPlaceholders(logical, args);
    std::string reversed = Reverse(filled);
    // The filled text is a new string, so it needs its own note before a label or another Format
    // call can recognise it.
    NoteReversedText(reversed, filled);
    return reversed;
}

std::vector<std::string> Localizator::GetLanguages() {
    std::vector<std::string> out;
    out.reserve(languageCodes.size());
    // A language without a "Language" text adds an empty name, so positions still match
    // languageCodes.
    for (const std::string& code : languageCodes) out.push_back(ToUpperUtf8(GetTextValue("Language", code)));
    return out;
}

std::string Localizator::Reverse(std::string_view str) {
    std::u16string units = ToUnits(str);
    std::reverse(units.begin(), units.end());
    return FromUnits(units);
}

bool Localizator::IsRightToLeft(std::string_view lang) {
    // "iw" is the older code for Hebrew; the codes are compared exactly, so "he" would count as
    // left-to-right.
    return lang == "ar" || lang == "fa" || lang == "iw";
}

void Localizator::Clear() {
    _localizedTexts.clear();
    languageCodes.clear();
    activeLanguage = "en";
}

// The variable exists so that its initialiser registers the step during static initialisation; the
// dictionary itself is loaded later, when the step runs.
[[maybe_unused]] static const bool gBootStep =
    Application::RegisterBootStep(20, "text dictionary", [] { Localizator::InitilizeDictionary(); });

}  // namespace mower
