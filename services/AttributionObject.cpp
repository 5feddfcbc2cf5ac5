// Attribution start from the build settings.
#include "services/AttributionObject.h"

#include "sdk/Attribution.h"
#include "services/BuildSettings.h"

namespace mower {

MOWER_REGISTER(AttributionObject)

void AttributionObject::Awake() {
    const std::string devKey = BuildSettings::Get("attribution.devKey");
    Attribution::SetDevKey(devKey);
    Attribution::SetAppId(BuildSettings::Get("attribution.appId"));
    Attribution::Start(devKey, name());
}

}  // namespace mower
