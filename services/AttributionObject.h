// Starts the install-attribution service when its object is created: the developer key and the
// app's id for the service come from the build settings (never the code), then the service is
// started with the key and this object's name as the receiver of its callbacks. The service
// itself refuses a second start in the same run.
#pragma once

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class AttributionObject : public Component {
    MOWER_COMPONENT(AttributionObject, Component)
public:
    void Awake() override;
};

}  // namespace mower
