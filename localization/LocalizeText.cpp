// A label's text from the dictionary.
#include "localization/LocalizeText.h"

#include "localization/Localizator.h"
#include "platform/render.h"
#include "platform/text_case.h"
#include "platform/text_direction.h"
#include "platform/ui.h"

namespace mower {

MOWER_REGISTER(LocalizeText)

void LocalizeText::Reflect(TypeBuilder<LocalizeText>& t) {
    t.Field(MOWER_MEMBER(key)).Field(MOWER_MEMBER(upperCase)).Method("UpdateText", &LocalizeText::UpdateText);
}

void LocalizeText::UpdateText() {
    if (key.empty()) return;
    std::string value = Localizator::GetTextValue(key);
    if (upperCase) {
        // Latin words inside a reversed text change too; the label must still recognise it.
        std::string logical;
        const bool reversed = FindReversedText(value, logical);
        value = ToUpperUtf8(value);
        if (reversed) NoteReversedText(value, ToUpperUtf8(logical));
    }
    if (Text* label = GetComponent<Text>()) label->text = value;
    if (TextMesh* mesh = GetComponent<TextMesh>()) mesh->text = value;
}

}  // namespace mower
