// The personalised-ads check box.
#include "localization/PersonolizedAdsCheck.h"

#include "platform/log.h"
#include "platform/prefs.h"
#include "services/ADS.h"

namespace mower {

// Keeps a check box, its stored preference and the ads controller in step. Change stores the
// choice, locks the box and starts a request, and the callback registered with the controller
// unlocks it again.
MOWER_REGISTER(PersonolizedAdsCheck)

void PersonolizedAdsCheck::Reflect(TypeBuilder<PersonolizedAdsCheck>& t) {
    t.Field("CheckBox", &PersonolizedAdsCheck::CheckBox)
        .Method("Change", &PersonolizedAdsCheck::Change)
        .Method("turnOnCheckBox", &PersonolizedAdsCheck::turnOnCheckBox);
}

void PersonolizedAdsCheck::Awake() {
    ADS* ads = ADS::Instance.Get();
    if (!ads) {
        Log::Error("PersonolizedAdsCheck: no ads controller to register with");
        return;
    }
    Ref<PersonolizedAdsCheck> self = this;
    // The callback holds a Ref and checks it, so it does nothing if the component is no longer
    // there.
    ads->RegisterCheck(this, [self] {
        if (PersonolizedAdsCheck* box = self.Get()) box->turnOnCheckBox();
    });
}

void PersonolizedAdsCheck::OnEnable() {
    // Shown without notifying: showing the stored choice is not a change of it.
    if (Toggle* box = CheckBox.Get()) box->SetIsOn(Prefs::GetString(NonPersonKey, "0") == "0", false);
}

void PersonolizedAdsCheck::Change() {
    Toggle* box = CheckBox.Get();
    if (!box) return;
    // The stored value is the inverse of the box: on is "0", off is "1". OnEnable reads it the
    // same way.
    Prefs::SetString(NonPersonKey, box->isOn ? "0" : "1");
    // Locked before the request: were the callback to run inside RequestForCheck, locking
    // afterwards would leave the box locked.
    box->interactable = false;
    ADS* ads = ADS::Instance.Get();
    if (!ads) {
        Log::Error("PersonolizedAdsCheck: no ads controller; the choice is stored for the next request");
        // With no controller there is no callback to wait for, so the box is unlocked here.
        turnOnCheckBox();
        return;
    }
    // Registered again: a second box (the policy view's) may have taken the controller's slot.
    Ref<PersonolizedAdsCheck> self = this;
    ads->RegisterCheck(this, [self] {
        if (PersonolizedAdsCheck* b = self.Get()) b->turnOnCheckBox();
    });
    ads->RequestForCheck();
}

void PersonolizedAdsCheck::turnOnCheckBox() {
    if (Toggle* box = CheckBox.Get()) box->interactable = true;
}

}  // namespace mower
