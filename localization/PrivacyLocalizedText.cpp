// A consent text on a label.
#include "localization/PrivacyLocalizedText.h"

#include "localization/PrivacyLocalizator.h"
#include "platform/gameobject.h"
#include "platform/ui.h"

namespace mower {

// Awake and setKey both write PrivacyLocalizator's answer for the key into the Text on the same
// object. The string is copied once, so a label made before PrivacyLocalizator::Reset keeps its
// old text until setKey runs again.
MOWER_REGISTER(PrivacyLocalizedText)

void PrivacyLocalizedText::Reflect(TypeBuilder<PrivacyLocalizedText>& t) {
    t.Field("key", &PrivacyLocalizedText::key).Method("setKey", &PrivacyLocalizedText::setKey);
}

void PrivacyLocalizedText::Awake() {
    if (key.empty()) return;
    if (Text* label = gameObject()->GetComponent<Text>()) label->text = PrivacyLocalizator::GetTextValue(key);
}

void PrivacyLocalizedText::setKey(const std::string& newKey) {
    key = newKey;
    if (Text* label = gameObject()->GetComponent<Text>()) label->text = PrivacyLocalizator::GetTextValue(key);
}

}  // namespace mower
