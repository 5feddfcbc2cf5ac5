// The loading panel's icons of one mower model: one picture per skin. A record the panel reads;
// it sits on a small data object under the panel, one per model, in model order.
// Limits: pictures are sprite resource names; nothing checks that they exist.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class CarIcon : public Component {
    MOWER_COMPONENT(CarIcon, Component)
public:
    std::vector<std::string> CarSkin;  // icon per skin index

    static void Reflect(TypeBuilder<CarIcon>& t) { t.Field(MOWER_MEMBER(CarSkin)); }
};

}  // namespace mower
