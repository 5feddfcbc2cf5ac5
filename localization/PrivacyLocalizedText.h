// Puts a consent text on its object's label at creation and on setKey. An empty key at creation
// leaves the label as designed; setKey("") shows "".
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class PrivacyLocalizedText : public Component {
    MOWER_COMPONENT(PrivacyLocalizedText, Component)
public:
    std::string key;

    static void Reflect(TypeBuilder<PrivacyLocalizedText>& t);
    void setKey(const std::string& newKey);
    void Awake() override;
};

}  // namespace mower
