// Crash reporting's dependency check at start-up.
#include "services/CrashReportingInit.h"

#include "platform/analytics.h"
#include "platform/log.h"

namespace mower {

// Asks the service behind analytics A for its dependency status at the first frame and logs
// anything but Available. A missing service counts as UnavailableOther, so it is logged too.
MOWER_REGISTER(CrashReportingInit)

void CrashReportingInit::Start() {
    IEventAnalytics* analytics = AnalyticsServices::Events();
    const IEventAnalytics::DependencyStatus status =
        analytics ? analytics->CheckDependencies() : IEventAnalytics::DependencyStatus::UnavailableOther;
    if (status != IEventAnalytics::DependencyStatus::Available)
        Log::Error(std::string("crash reporting: could not resolve all dependencies: ") +
                   IEventAnalytics::StatusName(status));
}

}  // namespace mower
