// Local notifications on a desktop: the schedule lives in the settings store (so a reminder set in
// one run is still due in the next), and a due reminder is shown through the desktop's
// notification service (the freedesktop interface on D-Bus, through libnotify) while the game runs.
// A desktop cannot show anything while the game is closed, so at start a reminder that fell due
// less than a day ago is shown once, as a phone would have shown it, and older ones are dropped.
// Without a notification service each reminder is still taken off the schedule; the first failure
// is one log line, later ones are silent.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/notifications.h"

namespace mower {

// Shows one reminder; returns false with `error` set when it could not be shown.
using NotificationDisplay = std::function<bool(const ScheduledNotification& reminder, std::string& error)>;

// `display` defaults to libnotify; tests pass their own. `nowUnix` is the start time used to drop
// reminders that fell due long before.
std::unique_ptr<INotificationService> MakeDesktopNotifications(std::int64_t nowUnix,
                                                               NotificationDisplay display = nullptr);

// The settings-store key that holds the schedule (JSON text).
inline constexpr const char* kNotificationScheduleKey = "LocalNotifications.schedule";
// How long after its fire time a reminder that fell due while the game was closed is still shown.
inline constexpr std::int64_t kMissedReminderGraceSeconds = 24 * 3600;

}  // namespace mower
