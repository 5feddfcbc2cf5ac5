// Our stand-ins behind the platform's analytics and attribution interfaces. They install
// themselves when the program starts, so every program that links sdk/ reports to the local
// journal; a build for a phone links its own services instead.
#include "platform/analytics.h"
#include "sdk/AnalyticsA.h"
#include "sdk/AnalyticsB.h"
#include "sdk/Attribution.h"

namespace mower {
namespace {

class StandInEvents final : public IEventAnalytics {
public:
    void LogEvent(std::string_view name) override { AnalyticsA::LogEvent(name); }
    DependencyStatus CheckDependencies() override { return AnalyticsA::CheckDependencies(); }
};

// Service B keeps its one instance itself (tests start and stop it directly); this forwards.
class StandInReports final : public IReportAnalytics {
public:
    void Start(const std::string& key) override { AnalyticsB::Init(key); }
    bool Started() const override { return AnalyticsB::Instance() != nullptr; }
    void LogEvent(std::string_view name, const EventParams& params) override {
        if (AnalyticsB* b = AnalyticsB::Instance()) b->LogEvent(name, params);
    }
    void Flush() override {
        if (AnalyticsB* b = AnalyticsB::Instance()) b->Flush();
    }
};

class StandInAttribution final : public IInstallAttribution {
public:
    void SetDevKey(const std::string& key) override { Attribution::SetDevKey(key); }
    void SetAppId(const std::string& appId) override { Attribution::SetAppId(appId); }
    bool Start(const std::string& devKey, const std::string& callbackObject) override {
        return Attribution::Start(devKey, callbackObject);
    }
};

[[maybe_unused]] const bool gInstalled = [] {
    AnalyticsServices::Install(std::make_unique<StandInEvents>(), std::make_unique<StandInReports>(),
                               std::make_unique<StandInAttribution>());
    return true;
}();

}  // namespace
}  // namespace mower
