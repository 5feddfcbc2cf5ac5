// Mirrors a row of the consent windows (a check box beside its label) for a right-to-left consent
// language: each child's horizontal place is flipped at creation, so the box sits on the reading
// side, next to where the line starts.
#pragma once

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class PrivacyRowMirror : public Component {
    MOWER_COMPONENT(PrivacyRowMirror, Component)
public:
    bool mirrored = false;  // the flip was applied

    static void Reflect(TypeBuilder<PrivacyRowMirror>& t);
    void Awake() override;
};

}  // namespace mower
