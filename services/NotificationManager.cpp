// One channel, one reminder per call.
#include "services/NotificationManager.h"

#include <chrono>

#include "platform/app.h"
#include "platform/log.h"
#include "platform/notifications.h"

namespace mower {

MOWER_REGISTER(NotificationManager)

void NotificationManager::Reflect(TypeBuilder<NotificationManager>& t) {
    t.Field(MOWER_MEMBER(notifId));
}

void NotificationManager::Awake() {
    // A manager in a later scene must not register the channel or the handler a second time.
    if (!RegisterInstance(this)) return;
    NotificationChannel channel;
    channel.id = kChannelId;
    channel.name = "Default Channel";
    channel.description = "Generic notifications";
    channel.importance = NotificationImportance::High;
    channel.lockScreenVisibility = 0;
    Notifications::Get().RegisterChannel(channel);
    // The game has nothing to do when a reminder arrives; the subscription is kept for the
    // service's sake, as on phones.
    Notifications::Get().SetReceivedHandler([](const ScheduledNotification&) {});
}

void NotificationManager::MakeNotification(const std::string& text, const std::string& title,
                                           WallClock::TimePoint time) {
    if (Application::platform() == "iOS")
        MakeNotifIPhone(text, title, time);
    else
        MakeNotifAndroid(text, title, time);
}

void NotificationManager::MakeNotifAndroid(const std::string& text, const std::string& title,
                                           WallClock::TimePoint time) {
    LocalNotification n;
    n.title = title;
    n.text = text;
    n.fireTime = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    n.smallIcon = "icon_small";
    n.largeIcon = "icon_large";
    n.autoCancel = true;
    notifId = Notifications::Get().Send(n, kChannelId);
}

void NotificationManager::MakeNotifIPhone(const std::string&, const std::string&, WallClock::TimePoint) {}

}  // namespace mower
