// The personalised-ads check box. Its stored "PersonolizedAdsCheck.NonPersonKey" ("0" allowed,
// the default; "1" non-personalised only) is the "npa" extra of network A's requests. A change
// stores the new value, locks the box and asks the ads controller for a fresh network A video
// under it; the controller unlocks the box when that load ends, loaded or failed. Needs the ads
// controller at creation (it registers there); without one a change unlocks at once.
#pragma once

#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace mower {

class PersonolizedAdsCheck : public Component {
    MOWER_COMPONENT(PersonolizedAdsCheck, Component)
public:
    static constexpr const char* NonPersonKey = "PersonolizedAdsCheck.NonPersonKey";

    Ref<Toggle> CheckBox;

    static void Reflect(TypeBuilder<PersonolizedAdsCheck>& t);

    void Change();
    void turnOnCheckBox();

    void Awake() override;
    void OnEnable() override;
};

}  // namespace mower
