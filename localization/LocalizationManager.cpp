// The language choice table and the refresh of the texts on screen.
#include "localization/LocalizationManager.h"

#include <utility>

#include "localization/Localizator.h"
#include "localization/LocalizeText.h"
#include "platform/app.h"
#include "platform/gameobject.h"
#include "platform/scene.h"

namespace mower {

// Turns the device's language name into a dictionary code, stores it in
// Localizator::activeLanguage and then has the labels on screen look their texts up again. The
// code must be stored before the refresh, because UpdateText reads it through
// Localizator::GetTextValue.
MOWER_REGISTER(LocalizationManager)

std::string LocalizationManager::CodeForLanguage(std::string_view systemLanguage) {
    static const std::pair<std::string_view, std::string_view> kTable[] = {
        {"Arabic", "ar"},
        {"French", "fr"},
        {"German", "de"},
        {"Indonesian", "id"},
        {"Japanese", "ja"},
        {"Polish", "pl"},
        {"Portuguese", "pt"},
        {"Russian", "ru"},
        {"Spanish", "es"},
        {"Vietnamese", "vi"},
        {"ChineseTraditional", "cn"},
    };
    // The match is exact and case-sensitive.
    for (const auto& [name, code] : kTable)
        if (name == systemLanguage) return std::string(code);
    return "en";
}

void LocalizationManager::AutoChange() {
    Localizator::activeLanguage = CodeForLanguage(Application::systemLanguage());
    UpdateTexts();
}

void LocalizationManager::UpdateTexts() {
    for (GameObject* root : SceneManager::RootObjects()) {
        if (root->PendingDestroy()) continue;
        // Labels passed over here are not left stale for good: LocalizeText::OnEnable calls
        // UpdateText, so they catch up when they are next enabled.
        for (LocalizeText* text : root->GetComponentsInChildren<LocalizeText>(false))
            if (text->isActiveAndEnabled()) text->UpdateText();
    }
}

}  // namespace mower
