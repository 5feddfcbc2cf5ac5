// The policy view reachable from the options: the policy page's link, the personalised-ads box
// and the withdrawal of consent behind a warning. Withdrawing deletes
// "PrivacyPolicyApplyWindow.Appear" and then starts the app over (`Reload`, the first scene of
// the build) or quits (`Quit`). A player who had declined once keeps
// "PrivacyPolicyApplyWindow.Cancel" and so stays answered.
#pragma once

#include "platform/component.h"
#include "platform/gameobject.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace mower {

class PrivacyPolicyLookWindow : public Component {
    MOWER_COMPONENT(PrivacyPolicyLookWindow, Component)
public:
    enum class AppBehaviour { Quit = 0, Reload = 1 };

    Ref<GameObject> PolicyContainer;  // the view itself
    Ref<Text> PolicyText;
    Ref<Text> PolicyEnterText;
    AppBehaviour AppBehaviourAfterDenied = AppBehaviour::Reload;
    Ref<GameObject> DeniedWindow;  // the warning shown before DeniedPolicy

    static void Reflect(TypeBuilder<PrivacyPolicyLookWindow>& t);

    void DeniedPolicy();
    void OpenPolicy();
    void ShowView();
    void HideView();
    void ShowDeniedWindow();
    void HideDeniedWindow();
};

}  // namespace mower
