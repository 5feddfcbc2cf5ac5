// The crash-reporting start-up object: at its first frame it runs the analytics service's
// dependency check and writes the status to the error log when the check fails.
#pragma once

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class CrashReportingInit : public Component {
    MOWER_COMPONENT(CrashReportingInit, Component)
public:
    void Start() override;
};

}  // namespace mower
