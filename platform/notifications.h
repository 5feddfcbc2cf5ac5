// Local notifications: reminders the device shows at a given wall-clock time, grouped in channels.
// The service keeps the schedule; the game only adds reminders. Callbacks come from Poll(), which
// the engine calls once per frame on the main thread with the wall clock's time, so a headless run
// (virtual wall clock) fires reminders exactly when the runner's `date` passes them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mower {

// How loudly a channel's reminders are shown: the phone services' levels.
enum class NotificationImportance { None = 0, Low = 2, Default = 3, High = 4 };

struct NotificationChannel {
    std::string id;           // what a reminder names to land on this channel
    std::string name;         // shown in the device's settings
    std::string description;  // shown in the device's settings
    NotificationImportance importance = NotificationImportance::Default;
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    int lockScreenVisibility = 0;  // 0: private (content hidden on the lock screen)
};

struct LocalNotification {
    std::string title;
    std::string text;
    std::int64_t fireTime = 0;  // wall-clock time, Unix seconds
    std::string smallIcon;      // app resource names
    std::string largeIcon;
    bool autoCancel = true;  // taken down when tapped
};

struct ScheduledNotification {
    int id = 0;
    std::string channel;
    LocalNotification notification;
};

class INotificationService {
public:
    virtual ~INotificationService() = default;
    // Registers (or updates) a channel by its id.
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // Schedules a reminder on a registered channel; returns its id (> 0), or 0 when the channel
    // is unknown (with a log line). A fire time in the past shows it at the next Poll().
    virtual int Send(const LocalNotification& notification, const std::string& channelId) = 0;
    // Takes a scheduled reminder off the schedule; unknown ids are ignored.
    virtual void Cancel(int id) = 0;
    // The reminders still to be shown, by fire time (then by id).
    virtual std::vector<ScheduledNotification> Scheduled() const = 0;
    // Called with each reminder as it is shown while the game runs.
    virtual void SetReceivedHandler(std::function<void(const ScheduledNotification&)> handler) = 0;
    // Shows the reminders due at `nowUnix` (Unix seconds) and drops them from the schedule.
    virtual void Poll(std::int64_t nowUnix) = 0;
};

// The process-wide service. Until one is installed it is an in-memory schedule that shows
// nothing (the headless one); installing null goes back to a fresh one.
class Notifications {
public:
    static void Install(std::unique_ptr<INotificationService> service);
    static INotificationService& Get();
};

}  // namespace mower
