// Opens the consent window when its scene starts; an answered window hides itself again at once.
#pragma once

#include "platform/component.h"
#include "platform/gameobject.h"
#include "platform/reflect.h"

namespace mower {

class PrivacyWindowControl : public Component {
    MOWER_COMPONENT(PrivacyWindowControl, Component)
public:
    Ref<GameObject> PrivacyWindow;

    static void Reflect(TypeBuilder<PrivacyWindowControl>& t) {
        t.Field("PrivacyWindow", &PrivacyWindowControl::PrivacyWindow);
    }
    void Awake() override {
        if (PrivacyWindow) PrivacyWindow->SetActive(true);
    }
};

}  // namespace mower
