// Shared schedule of the notification backends, and the process-wide service with its frame poll.
#include "engine/core/notify/notification_schedule.h"

#include <algorithm>

#include "engine/core/system.h"
#include "engine/core/world.h"
#include "platform/log.h"
#include "platform/time.h"

namespace mower {

namespace {

// Ids grow with each Send, so reminders sharing a fire time keep the order they were sent in. Send
// and Restore must both sort by this rule, since Poll reads the due ones off the front.
bool Earlier(const ScheduledNotification& a, const ScheduledNotification& b) {
    if (a.notification.fireTime != b.notification.fireTime)
        return a.notification.fireTime < b.notification.fireTime;
    return a.id < b.id;
}

// Reminders come due on the wall clock; checking once a frame is plenty and keeps every callback
// on the main thread.
class NotificationPollSystem final : public ISystem {
public:
    int Order() const override { return 50; }
    void BeginFrame() override;
};

std::unique_ptr<INotificationService>& Slot() {
    static NotificationPollSystem poll;
    // A static initialiser runs once, so the poll system is added on the first use of Slot() and
    // not again, however often Install or Get is called.
    static const bool added = (World::Get().AddSystem(&poll), true);
    (void)added;
    static std::unique_ptr<INotificationService> service = std::make_unique<RecordingNotifications>();
    return service;
}

void NotificationPollSystem::BeginFrame() {
    // Looks the service up anew each frame, so one installed later is polled from then on.
    Slot()->Poll(WallClock::UnixSeconds());
}

}  // namespace

bool NotificationSchedule::HasChannel(const std::string& id) const {
    return std::any_of(channels_.begin(), channels_.end(),
                       [&](const NotificationChannel& c) { return c.id == id; });
}

void NotificationSchedule::RegisterChannel(const NotificationChannel& channel) {
    for (NotificationChannel& c : channels_) {
        if (c.id == channel.id) {
            // A known id is overwritten in place, which keeps channel ids unique.
            c = channel;
            return;
        }
    }
    channels_.push_back(channel);
}

int NotificationSchedule::Send(const LocalNotification& notification, const std::string& channelId) {
    if (!HasChannel(channelId)) {
        Log::Error("notifications: no channel \"" + channelId + "\"; the reminder is dropped");
        // 0 can stand for failure because real ids start at 1.
        return 0;
    }
    ScheduledNotification reminder{nextId_++, channelId, notification};
    scheduled_.insert(std::upper_bound(scheduled_.begin(), scheduled_.end(), reminder, Earlier), reminder);
    Persist();
    return reminder.id;
}

void NotificationSchedule::Cancel(int id) {
    auto it = std::find_if(scheduled_.begin(), scheduled_.end(), [&](const auto& r) { return r.id == id; });
    if (it == scheduled_.end()) return;
    scheduled_.erase(it);
    Persist();
}

void NotificationSchedule::Poll(std::int64_t nowUnix) {
    // The front has the earliest fire time, so one comparison settles the frames when nothing is
    // due.
    if (scheduled_.empty() || scheduled_.front().notification.fireTime > nowUnix) return;
    // Take the due ones off first: a handler may schedule new reminders.
    auto firstLater = std::find_if(scheduled_.begin(), scheduled_.end(),
                                   [&](const auto& r) { return r.notification.fireTime > nowUnix; });
    // With fire times 10, 20 and 30 and a poll at 20, the first two are copied out and 30 stays.
    // The loop below walks this copy, so changes to scheduled_ made by a handler cannot invalidate
    // it.
    std::vector<ScheduledNotification> due(scheduled_.begin(), firstLater);
    scheduled_.erase(scheduled_.begin(), firstLater);
    Persist();
    for (const ScheduledNotification& reminder : due) {
        // The handler hears only of reminders that were shown; one that Show refuses is already
        // off the schedule and is not tried again.
        if (Show(reminder) && received_) received_(reminder);
    }
}

void NotificationSchedule::Restore(std::vector<ScheduledNotification> reminders, int nextId) {
    std::sort(reminders.begin(), reminders.end(), Earlier);
    scheduled_ = std::move(reminders);
    nextId_ = std::max(nextId, 1);
    // Moves the counter past every restored id, so a new reminder cannot share one: nextId 3 with
    // ids 2 and 7 gives 8.
    for (const auto& r : scheduled_) nextId_ = std::max(nextId_, r.id + 1);
}

void Notifications::Install(std::unique_ptr<INotificationService> service) {
    // Null puts a fresh recording service in place, so Get() has something to dereference. The old
    // service is destroyed with its schedule; references from an earlier Get() must not be kept
    // across this call.
    Slot() = service ? std::move(service) : std::make_unique<RecordingNotifications>();
}

INotificationService& Notifications::Get() {
    return *Slot();
}

}  // namespace mower
