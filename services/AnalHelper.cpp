// Event names for analytics A, the new-player gate of analytics B, and the services' start.
#include "services/AnalHelper.h"

#include "platform/analytics.h"
#include "platform/app.h"
#include "services/BuildSettings.h"

namespace mower {

// Turns an event kind and its text parts into an underscore-joined name for analytics A, and sends
// one-parameter reports to analytics B. Both paths fetch their service at each call and do nothing
// when it is null. Reports to B also need a started service and newPlayerCohort equal to 1, so the
// boot step at the end and the loading of the profile have to come first: a report made earlier is
// dropped, not queued.
const char* AnalHelper::Name(TypeEvent type) {
    switch (type) {
        case TypeEvent::EV_TUTCMPLT:
            return "EV_TUTCMPLT";
        case TypeEvent::EV_TUTSTART:
            return "EV_TUTSTART";
        case TypeEvent::EV_START:
            return "EV_START";
        case TypeEvent::EV_LOSE:
            return "EV_LOSE";
        case TypeEvent::EV_WIN:
            return "EV_WIN";
        case TypeEvent::EV_EAR:
            return "EV_EAR";
        case TypeEvent::EV_OPN:
            return "EV_OPN";
        case TypeEvent::EV_CHS:
            return "EV_CHS";
        case TypeEvent::EV_RATE:
            return "EV_RATE";
        case TypeEvent::EV_PUGFT:
            return "EV_PUGFT";
        case TypeEvent::AD_INT:
            return "AD_INT";
        case TypeEvent::AD_REW:
            return "AD_REW";
        case TypeEvent::BTN_CNT:
            return "BTN_CNT";
    }
    return "EV_UNKNOWN";
}

std::string AnalHelper::EventName(TypeEvent type, std::string_view second, std::string_view third,
                                  std::string_view forth) {
    std::string name = Name(type);
    auto join = [&name](std::string_view part) { (name += '_') += part; };
    // The last part is tested first because the last one that is set decides how many separators
    // are written. Empty parts before it keep their place: EV_WIN with second "" and third "5"
    // gives EV_WIN__5, so the 5 still reads as the third part.
    if (!forth.empty()) {
        join(second);
        join(third);
        join(forth);
    } else if (!third.empty()) {
        join(second);
        join(third);
    } else if (!second.empty()) {
        join(second);
    }
    return name;
}

void AnalHelper::SendEvent(TypeEvent type, std::string_view second, std::string_view third,
                           std::string_view forth) {
    if (IEventAnalytics* a = AnalyticsServices::Events()) a->LogEvent(EventName(type, second, third, forth));
}

void AnalHelper::SendSpecialEvent(std::string_view name, int count) {
    if (IEventAnalytics* a = AnalyticsServices::Events())
        a->LogEvent(std::string(name) + "_" + std::to_string(count));
}

void AnalHelper::SendReportB(std::string_view event, const std::string& param, EventParam value) {
    IReportAnalytics* b = AnalyticsServices::Reports();
    if (!b || !b->Started() || newPlayerCohort != 1) return;
    b->LogEvent(event, {{param, std::move(value)}});
}

void AnalHelper::FlushReportsB() {
    IReportAnalytics* b = AnalyticsServices::Reports();
    if (!b || !b->Started() || newPlayerCohort != 1) return;
    b->Flush();
}

// After the build settings, before any scene: the services exist before anything reports.
[[maybe_unused]] static const bool gBootStep = Application::RegisterBootStep(30, "analytics services", [] {
    // Get returns "" until the settings are loaded at boot step 10, so this step's number must
    // stay above that one.
    if (IReportAnalytics* b = AnalyticsServices::Reports()) b->Start(BuildSettings::Get("analyticsB.key"));
});

}  // namespace mower
