// Lays a row of widgets out from the right in a right-to-left UI language: at creation each
// child's horizontal anchors, pivot and place are flipped, so a label and its value (the HUD's
// "Level" and its number) read in the language's order.
#pragma once

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class MirrorForRightToLeft : public Component {
    MOWER_COMPONENT(MirrorForRightToLeft, Component)
public:
    bool mirrored = false;  // the flip was applied

    static void Reflect(TypeBuilder<MirrorForRightToLeft>& t);
    void Awake() override;
};

}  // namespace mower
