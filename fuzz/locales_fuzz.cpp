// The UI text dictionary loader on an arbitrary "locales" document, then every lookup the game
// makes of it: each language's texts, right-to-left reversal, missing keys.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "localization/Localizator.h"

namespace {
std::string g_root;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mower::Log::SetEcho(false);
    g_root = mower::fuzz::ScratchDir();
    mower::Resources::SetRoot(g_root);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using mower::Localizator;
    mower::fuzz::WriteFile(g_root + "/locales.json", data, size);
    Localizator::InitilizeDictionary();
    for (const std::string& lang : Localizator::GetLanguages()) {
        Localizator::activeLanguage = lang;
        for (const char* key : {"start", "rank", "", "no such key"}) {
            const std::string text = Localizator::GetTextValue(key);
            if (Localizator::IsRightToLeft(lang)) Localizator::Reverse(text);
        }
    }
    Localizator::Reverse(std::string(reinterpret_cast<const char*>(data), size));
    Localizator::Clear();
    mower::Log::TakeCaptured();
    return 0;
}
