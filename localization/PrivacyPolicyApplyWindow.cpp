// The consent window and its gate.
#include "localization/PrivacyPolicyApplyWindow.h"

#include <climits>

#include "platform/app.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "services/BuildSettings.h"

namespace mower {

// Two stored integers, one for accepting and one for declining, carry the state between runs:
// Awake and OnEnable read them through Answered, while ApplyPolicy and CancelPolicy both end in
// Answer, which writes one of them. CheckBoxChanged drives the button that ApplyPolicy checks. The
// static methods need no window, so other code can ask for the answer or open the policy page
// directly.
MOWER_REGISTER(PrivacyPolicyApplyWindow)

void PrivacyPolicyApplyWindow::Reflect(TypeBuilder<PrivacyPolicyApplyWindow>& t) {
    t.Field("ApplyButton", &PrivacyPolicyApplyWindow::ApplyButton)
        .Field("toogleValue", &PrivacyPolicyApplyWindow::toogleValue)
        .Field("LoadNextSceneOn", &PrivacyPolicyApplyWindow::LoadNextSceneOn)
        .Field("NextScene", &PrivacyPolicyApplyWindow::NextScene)
        .Field("DeniedWindow", &PrivacyPolicyApplyWindow::DeniedWindow)
        .Method("ApplyPolicy", &PrivacyPolicyApplyWindow::ApplyPolicy)
        .Method("CancelPolicy", &PrivacyPolicyApplyWindow::CancelPolicy)
        .Method("CheckBoxChanged", &PrivacyPolicyApplyWindow::CheckBoxChanged)
        .Method("ShowDeniedWindow", &PrivacyPolicyApplyWindow::ShowDeniedWindow)
        .Method("HideDeniedWindow", &PrivacyPolicyApplyWindow::HideDeniedWindow)
        .Method("OpenPolicy", &PrivacyPolicyApplyWindow::OpenPolicy);
}

bool PrivacyPolicyApplyWindow::StoredOne(std::string_view key) {
    // A missing key must leave here, because it too would give back both fallbacks below and be
    // logged as a wrong type.
    if (!Prefs::HasKey(key)) return false;
    // Two different fallbacks both coming back means the key holds another type.
    if (Prefs::GetInt(key, INT_MIN) == INT_MIN && Prefs::GetInt(key, 0) == 0) {
        Log::Error("PrivacyPolicyApplyWindow: \"" + std::string(key) +
                   "\" is not stored as a number; read as unanswered");
        return false;
    }
    // A stored 7 fails the first probe and is simply not 1; a stored INT_MIN matches the first
    // fallback but not the 0 of the second, so neither is logged.
    return Prefs::GetInt(key, 0) == 1;
}

void PrivacyPolicyApplyWindow::Awake() {
    if (LoadNextSceneOn && Answered() && !NextScene.empty()) SceneManager::LoadScene(NextScene);
}

void PrivacyPolicyApplyWindow::OnEnable() {
    if (Answered()) gameObject()->SetActive(false);
}

void PrivacyPolicyApplyWindow::CheckBoxChanged() {
    // Flips its own flag instead of reading the box, so toogleValue must start equal to the box as
    // shown and each change must call this exactly once.
    toogleValue = !toogleValue;
    if (ApplyButton) ApplyButton->interactable = toogleValue;
}

void PrivacyPolicyApplyWindow::Answer(const char* key) {
    // Stored before the hide and the scene load, so that whatever they set off already finds
    // Answered true.
    Prefs::SetInt(key, 1);
    gameObject()->SetActive(false);
    if (LoadNextSceneOn && !NextScene.empty()) SceneManager::LoadScene(NextScene);
}

void PrivacyPolicyApplyWindow::ApplyPolicy() {
    // The button is the rule's own guard; a call while it is off (a script, a stale tap) is refused.
    if (ApplyButton && !ApplyButton->interactable) {
        Log::Info("PrivacyPolicyApplyWindow: accept refused, the policy box is not ticked");
        return;
    }
    Answer(PrefsKeyAppear);
}

void PrivacyPolicyApplyWindow::CancelPolicy() {
    // Answer hides just this component's own object, so the warning is closed separately.
    HideDeniedWindow();
    Answer(PrefsKeyCancel);
}

void PrivacyPolicyApplyWindow::ShowDeniedWindow() {
    if (DeniedWindow) DeniedWindow->SetActive(true);
}

void PrivacyPolicyApplyWindow::HideDeniedWindow() {
    if (DeniedWindow) DeniedWindow->SetActive(false);
}

void PrivacyPolicyApplyWindow::OpenPolicy() {
    OpenPolicyPage();
}

void PrivacyPolicyApplyWindow::OpenPolicyPage() {
    const std::string url = BuildSettings::Get("privacy.policyUrl");
    if (url.empty()) {
        Log::Error("Privacy policy: no \"privacy.policyUrl\" in the build settings");
        return;
    }
    Application::OpenURL(url);  // refuses anything but http and https, with a log line
}

bool PrivacyPolicyApplyWindow::GetNonPersonilized() {
    const bool declined = StoredOne(PrefsKeyCancel);
    Log::Info(std::string("GetNonPersonilized ") + (declined ? "True" : "False"));
    return declined;
}

}  // namespace mower
