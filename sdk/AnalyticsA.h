// Stand-in of analytics service A: it logs events that are a bare name, and offers the
// dependency check its crash-reporting companion runs at start-up. Events go to the local
// event journal only (sdk/EventJournal.h). Main thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/analytics.h"

namespace mower {

class AnalyticsA {
public:
    using DependencyStatus = IEventAnalytics::DependencyStatus;

    // Logs one event with no parameters. An empty name is refused with a log line.
    static void LogEvent(std::string_view name);

    // Whether the service can work here: it needs somewhere to keep its events, so a journal
    // folder that cannot be created reports UnavailableOther. Turned off, UnavailableDisabled.
    static DependencyStatus CheckDependencies();
    static const char* StatusName(DependencyStatus status) { return IEventAnalytics::StatusName(status); }

    // Collection switch (on by default); a disabled service drops events silently.
    static void SetCollectionEnabled(bool enabled);
    static bool CollectionEnabled();
};

}  // namespace mower
