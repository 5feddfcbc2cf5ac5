// The installed analytics and attribution services; whatever the program links puts them here.
#include "platform/analytics.h"

namespace mower {

namespace {
// Holds the services in one static object, built on first use, which owns them. Install replaces
// the whole set, destroying the previous services, and a null argument leaves that place empty.
// The getters lend plain pointers that are null until something is installed and dangle after the
// next Install, so callers should fetch them anew rather than keep them.
struct Installed {
    std::unique_ptr<IEventAnalytics> events;
    std::unique_ptr<IReportAnalytics> reports;
    std::unique_ptr<IInstallAttribution> attribution;
};
Installed& Slot() {
    static Installed installed;
    return installed;
}
}  // namespace

void AnalyticsServices::Install(std::unique_ptr<IEventAnalytics> events,
                                std::unique_ptr<IReportAnalytics> reports,
                                std::unique_ptr<IInstallAttribution> attribution) {
    Slot().events = std::move(events);
    Slot().reports = std::move(reports);
    Slot().attribution = std::move(attribution);
}

IEventAnalytics* AnalyticsServices::Events() {
    return Slot().events.get();
}

IReportAnalytics* AnalyticsServices::Reports() {
    return Slot().reports.get();
}

IInstallAttribution* AnalyticsServices::Attribution() {
    return Slot().attribution.get();
}

const char* IEventAnalytics::StatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value outside the named statuses, such as one cast from an integer.
    return "?";
}

}  // namespace mower
