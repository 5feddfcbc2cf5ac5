// Crash reporting's dependency check at start-up.
#include "services/CrashReportingInit.h"

#include "platform/log.h"
#include "sdk/AnalyticsA.h"

namespace mower {

MOWER_REGISTER(CrashReportingInit)

void CrashReportingInit::Start() {
    const AnalyticsA::DependencyStatus status = AnalyticsA::CheckDependencies();
    if (status != AnalyticsA::DependencyStatus::Available)
        Log::Error(std::string("crash reporting: could not resolve all dependencies: ") +
                   AnalyticsA::StatusName(status));
}

}  // namespace mower
