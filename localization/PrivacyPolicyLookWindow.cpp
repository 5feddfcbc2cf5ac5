// The policy view and the withdrawal of consent.
#include "localization/PrivacyPolicyLookWindow.h"

#include "localization/PrivacyPolicyApplyWindow.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace mower {

// Shows and hides PolicyContainer and, behind a warning, takes back the acceptance that
// PrivacyPolicyApplyWindow stored. The two classes share no object, just the stored key and the
// static OpenPolicyPage, so a withdrawal shows up the next time Answered is read.
MOWER_REGISTER(PrivacyPolicyLookWindow)

void PrivacyPolicyLookWindow::Reflect(TypeBuilder<PrivacyPolicyLookWindow>& t) {
    // The names listed for AppBehaviourAfterDenied stand in the order of the enum's values, Quit 0
    // and Reload 1; change both together.
    t.Field("PolicyContainer", &PrivacyPolicyLookWindow::PolicyContainer)
        .Field("PolicyText", &PrivacyPolicyLookWindow::PolicyText)
        .Field("PolicyEnterText", &PrivacyPolicyLookWindow::PolicyEnterText)
        .Field("AppBehaviourAfterDenied", &PrivacyPolicyLookWindow::AppBehaviourAfterDenied,
               {"Quit", "Reload"})
        .Field("DeniedWindow", &PrivacyPolicyLookWindow::DeniedWindow)
        .Method("DeniedPolicy", &PrivacyPolicyLookWindow::DeniedPolicy)
        .Method("OpenPolicy", &PrivacyPolicyLookWindow::OpenPolicy)
        .Method("ShowView", &PrivacyPolicyLookWindow::ShowView)
        .Method("HideView", &PrivacyPolicyLookWindow::HideView)
        .Method("ShowDeniedWindow", &PrivacyPolicyLookWindow::ShowDeniedWindow)
        .Method("HideDeniedWindow", &PrivacyPolicyLookWindow::HideDeniedWindow);
}

void PrivacyPolicyLookWindow::DeniedPolicy() {
    // Deleted ahead of the branch so that both outcomes forget the acceptance. With Appear at 1
    // and no Cancel key, Answered goes from true to false here.
    Prefs::DeleteKey(PrivacyPolicyApplyWindow::PrefsKeyAppear);
    if (AppBehaviourAfterDenied == AppBehaviour::Quit) {
        Log::Info("PrivacyPolicyLookWindow: consent withdrawn; quitting");
        Application::Quit();
        return;
    }
    Log::Info("PrivacyPolicyLookWindow: consent withdrawn; starting over");
    SceneManager::LoadScene(0);
}

void PrivacyPolicyLookWindow::OpenPolicy() {
    PrivacyPolicyApplyWindow::OpenPolicyPage();
}

void PrivacyPolicyLookWindow::ShowView() {
    if (PolicyContainer) PolicyContainer->SetActive(true);
}

void PrivacyPolicyLookWindow::HideView() {
    // The warning has its own reference; closing it first keeps it from still being open at the
    // next ShowView.
    HideDeniedWindow();
    if (PolicyContainer) PolicyContainer->SetActive(false);
}

void PrivacyPolicyLookWindow::ShowDeniedWindow() {
    if (DeniedWindow) DeniedWindow->SetActive(true);
}

void PrivacyPolicyLookWindow::HideDeniedWindow() {
    if (DeniedWindow) DeniedWindow->SetActive(false);
}

}  // namespace mower
