// Rows of widgets on the reading side of right-to-left UI languages.
#include "localization/MirrorForRightToLeft.h"

#include "localization/Localizator.h"
#include "platform/gameobject.h"
#include "platform/ui.h"

namespace mower {

// Flips the direct children of its object from left to right when the active language is
// right-to-left, text alignment included. The language is read in Awake only, so
// Localizator::activeLanguage must already hold the choice by then; a later change does not flip
// the row.
MOWER_REGISTER(MirrorForRightToLeft)

void MirrorForRightToLeft::Reflect(TypeBuilder<MirrorForRightToLeft>& t) {
    t.Field(MOWER_MEMBER(mirrored));
}

void MirrorForRightToLeft::Awake() {
    // A second flip would undo the first, so the flag blocks it. The flag is also a reflected
    // field, and one already set before Awake leaves the row alone.
    if (mirrored || !Localizator::IsRightToLeft(Localizator::activeLanguage)) return;
    mirrored = true;
    for (GameObject* child : gameObject()->children()) {
        RectTransform* rect = child->GetComponent<RectTransform>();
        if (!rect) continue;
        // Taken before the anchors and pivot change, so the offset negated below belongs to the
        // original layout.
        const glm::vec2 at = rect->anchoredPosition();
        rect->anchorMin.x = 1.0f - rect->anchorMin.x;
        rect->anchorMax.x = 1.0f - rect->anchorMax.x;
        // Mirroring turns a range of 0.1 to 0.4 into 0.9 to 0.6; the swap restores the order, 0.6
        // to 0.9.
        std::swap(rect->anchorMin.x, rect->anchorMax.x);
        rect->pivot.x = 1.0f - rect->pivot.x;
        rect->SetAnchoredPosition({-at.x, at.y});
        if (Text* text = child->GetComponent<Text>()) {
            using A = Text::Align;
            switch (text->alignment) {
                case A::UpperLeft:
                    text->alignment = A::UpperRight;
                    break;
                case A::UpperRight:
                    text->alignment = A::UpperLeft;
                    break;
                case A::MiddleLeft:
                    text->alignment = A::MiddleRight;
                    break;
                case A::MiddleRight:
                    text->alignment = A::MiddleLeft;
                    break;
                case A::LowerLeft:
                    text->alignment = A::LowerRight;
                    break;
                case A::LowerRight:
                    text->alignment = A::LowerLeft;
                    break;
                default:
                    break;
            }
        }
    }
}

}  // namespace mower
