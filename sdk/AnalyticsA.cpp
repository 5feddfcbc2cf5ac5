// Analytics A stand-in: bare event names into the local journal.
#include "sdk/AnalyticsA.h"

#include <filesystem>
#include <system_error>

#include "platform/log.h"
#include "sdk/EventJournal.h"

namespace mower {

namespace {
// Passes bare event names straight to the journal behind one process-wide switch, a function-local
// static that starts on and is reached by reference, so the setter's change is seen by the next
// event and the next dependency check.
bool& Enabled() {
    static bool enabled = true;
    return enabled;
}
}  // namespace

void AnalyticsA::LogEvent(std::string_view name) {
    if (!Enabled()) return;
    if (name.empty()) {
        Log::Error("analytics A: event without a name dropped");
        return;
    }
    EventJournal::Record("A", name);
}

AnalyticsA::DependencyStatus AnalyticsA::CheckDependencies() {
    if (!Enabled()) return DependencyStatus::UnavailableDisabled;
    const std::string& folder = EventJournal::Folder();
    if (folder.empty()) return DependencyStatus::Available;  // memory only is fine
    std::error_code ec;
    // The return value is also false when the folder already exists, so only the error code tells
    // a failure.
    std::filesystem::create_directories(std::filesystem::path(folder) / "analytics", ec);
    return ec ? DependencyStatus::UnavailableOther : DependencyStatus::Available;
}

void AnalyticsA::SetCollectionEnabled(bool enabled) {
    Enabled() = enabled;
}
bool AnalyticsA::CollectionEnabled() {
    return Enabled();
}

}  // namespace mower
