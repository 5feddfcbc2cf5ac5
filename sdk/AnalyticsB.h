// Stand-in of analytics service B: events with a parameter map, buffered until Flush() (or
// until the buffer is full). Reached through Instance(), which is empty until Init() was given
// a key, exactly as a caller of the real service must expect. The journal's feed shows each
// event when the game hands it over and "B flush" when it asks for delivery; the journal file
// gets the events as they are delivered. Nothing is sent anywhere. Main thread.
// Limits: at most kMaxBuffered events wait; the next one flushes the buffer first, so an event
// is never dropped for want of room.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sdk/EventJournal.h"

namespace mower {

class AnalyticsB {
public:
    static constexpr std::size_t kMaxBuffered = 64;

    // The one instance, or nullptr when the service was not initialised.
    static AnalyticsB* Instance();
    // Starts the service with its key (a build setting); an empty key leaves it off.
    static void Init(const std::string& key);
    // Stops the service (tests); buffered events are flushed first.
    static void Shutdown();

    void LogEvent(std::string_view name, const EventParams& params);
    // Hands every buffered event over at once.
    void Flush();
    std::size_t Buffered() const { return buffer_.size(); }

private:
    void Deliver();
    struct Pending {
        std::string name;
        EventParams params;
    };
    std::vector<Pending> buffer_;
};

}  // namespace mower
