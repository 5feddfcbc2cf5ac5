// Consent rows on the reading side.
#include "localization/PrivacyRowMirror.h"

#include "localization/PrivacyLocalizator.h"
#include "platform/gameobject.h"
#include "platform/ui.h"

namespace mower {

// Flips the row's direct children once, in Awake; deeper objects move with their parents.
MOWER_REGISTER(PrivacyRowMirror)

void PrivacyRowMirror::Reflect(TypeBuilder<PrivacyRowMirror>& t) {
    t.Field("mirrored", &PrivacyRowMirror::mirrored);
}

void PrivacyRowMirror::Awake() {
    if (mirrored || !PrivacyLocalizator::IsRightToLeft(PrivacyLocalizator::ActiveLanguage())) return;
    // A second flip would undo the first, so the flag is set along with it.
    mirrored = true;
    for (GameObject* child : gameObject()->children())
        if (RectTransform* rect = child->GetComponent<RectTransform>()) {
            glm::vec2 at = rect->anchoredPosition();
            // A child at x -120 goes to 120, measured from its own anchor.
            rect->SetAnchoredPosition({-at.x, at.y});
        }
}

}  // namespace mower
