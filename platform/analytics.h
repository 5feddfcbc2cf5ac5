// The outside analytics and attribution services, as the game sees them. The game reports through
// these interfaces only; which services stand behind them is decided by what the program links
// (our local stand-ins in sdk/ install themselves; a phone build links its own), so no game source
// changes to swap one. Every call is on the main thread; a service that is absent is a null
// pointer and the caller skips the call.
//   Events (service A): bare event names; a start-up check says whether it can work here.
//   Reports (service B): events with a parameter map, buffered until flushed; off until started
//                        with its key.
//   Attribution: configured with a developer key and the app's id, then started once per run.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace mower {

// One parameter value of a report: an integer or a text.
using EventParam = std::variant<int, std::string>;
using EventParams = std::map<std::string, EventParam>;

class IEventAnalytics {
public:
    enum class DependencyStatus { Available, UnavailableDisabled, UnavailableOther };
    virtual ~IEventAnalytics() = default;
    // One event with no parameters; an empty name is refused with a log line.
    virtual void LogEvent(std::string_view name) = 0;
    virtual DependencyStatus CheckDependencies() = 0;
    static const char* StatusName(DependencyStatus status);
};

class IReportAnalytics {
public:
    virtual ~IReportAnalytics() = default;
    // Starts the service with its key (a build setting); an empty key leaves it off.
    virtual void Start(const std::string& key) = 0;
    virtual bool Started() const = 0;
    // Ignored while not started.
    virtual void LogEvent(std::string_view name, const EventParams& params) = 0;
    // Asks for every buffered report to be delivered now.
    virtual void Flush() = 0;
};

class IInstallAttribution {
public:
    virtual ~IInstallAttribution() = default;
    virtual void SetDevKey(const std::string& key) = 0;
    virtual void SetAppId(const std::string& appId) = 0;
    // Refused (with a log line) without a key; a second start in a run is ignored. True when it
    // started now.
    virtual bool Start(const std::string& devKey, const std::string& callbackObject) = 0;
};

class AnalyticsServices {
public:
    static void Install(std::unique_ptr<IEventAnalytics> events, std::unique_ptr<IReportAnalytics> reports,
                        std::unique_ptr<IInstallAttribution> attribution);
    static IEventAnalytics* Events();
    static IReportAnalytics* Reports();
    static IInstallAttribution* Attribution();
};

}  // namespace mower
