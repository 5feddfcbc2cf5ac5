// Analytics B stand-in: buffered parameter-map events into the local journal.
#include "sdk/AnalyticsB.h"

#include <memory>

#include "platform/log.h"

namespace mower {

namespace {
std::unique_ptr<AnalyticsB>& Slot() {
    static std::unique_ptr<AnalyticsB> instance;
    return instance;
}
}  // namespace

AnalyticsB* AnalyticsB::Instance() {
    return Slot().get();
}

void AnalyticsB::Init(const std::string& key) {
    if (Slot()) return;
    if (key.empty()) {
        Log::Info("analytics B: no key in the build settings; the service stays off");
        return;
    }
    Slot() = std::make_unique<AnalyticsB>();
    // In the journal file only: the feed is for the game's own events.
    EventJournal::Write("B", "init", {{"key", MaskSecret(key)}});
}

void AnalyticsB::Shutdown() {
    if (Slot()) Slot()->Deliver();
    Slot().reset();
}

void AnalyticsB::LogEvent(std::string_view name, const EventParams& params) {
    if (name.empty()) {
        Log::Error("analytics B: event without a name dropped");
        return;
    }
    if (buffer_.size() >= kMaxBuffered) Deliver();
    EventJournal::Feed("B", name, params);
    buffer_.push_back({std::string(name), params});
}

void AnalyticsB::Flush() {
    EventJournal::Feed("B", "flush");
    Deliver();
}

void AnalyticsB::Deliver() {
    for (const Pending& p : buffer_) EventJournal::Write("B", p.name, p.params);
    buffer_.clear();
}

}  // namespace mower
