// The consent window: the read-and-accept check box, Accept (enabled only while the box is
// ticked), Decline behind a warning, and the policy page's link. Answered means
// "PrivacyPolicyApplyWindow.Appear" or "PrivacyPolicyApplyWindow.Cancel" reads 1; a key stored
// with another type counts as not 1 (with a log line). As a gate (`LoadNextSceneOn`) it loads
// `NextScene` directly at creation when already answered, or right after the answer. An
// answered window hides itself whenever it is enabled. Declining only records the answer.
#pragma once

#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/gameobject.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace mower {

class PrivacyPolicyApplyWindow : public Component {
    MOWER_COMPONENT(PrivacyPolicyApplyWindow, Component)
public:
    static constexpr const char* PrefsKeyAppear = "PrivacyPolicyApplyWindow.Appear";
    static constexpr const char* PrefsKeyCancel = "PrivacyPolicyApplyWindow.Cancel";

    Ref<Button> ApplyButton;
    bool toogleValue = false;      // the read-and-accept box as last seen
    bool LoadNextSceneOn = false;  // a gate: load NextScene once answered
    std::string NextScene;
    Ref<GameObject> DeniedWindow;  // the warning shown before Decline takes effect

    static void Reflect(TypeBuilder<PrivacyPolicyApplyWindow>& t);

    void ApplyPolicy();
    void CancelPolicy();
    void CheckBoxChanged();
    void ShowDeniedWindow();
    void HideDeniedWindow();
    // Opens the policy page (build setting "privacy.policyUrl") with the link handler.
    void OpenPolicy();
    static bool GetNonPersonilized();

    // A stored consent key reads 1 (an int 1; any other type or value is "no").
    static bool StoredOne(std::string_view key);
    static bool Answered() { return StoredOne(PrefsKeyAppear) || StoredOne(PrefsKeyCancel); }
    static void OpenPolicyPage();

    void Awake() override;
    void OnEnable() override;

private:
    void Answer(const char* key);
};

}  // namespace mower
