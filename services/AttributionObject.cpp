// Attribution start from the build settings.
#include "services/AttributionObject.h"

#include "platform/analytics.h"
#include "services/BuildSettings.h"

namespace mower {

// Passes the developer key and the app id from the build settings to the attribution service
// before starting it; without a service nothing happens, and a missing setting goes on as empty
// text.
MOWER_REGISTER(AttributionObject)

void AttributionObject::Awake() {
    const std::string devKey = BuildSettings::Get("attribution.devKey");
    IInstallAttribution* attribution = AnalyticsServices::Attribution();
    if (!attribution) return;
    attribution->SetDevKey(devKey);
    attribution->SetAppId(BuildSettings::Get("attribution.appId"));
    attribution->Start(devKey, name());
}

}  // namespace mower
