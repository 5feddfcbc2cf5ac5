// The game's reminders: the daily gift's "your gift is ready" and the seasonal event's reminder.
// It registers the game's one notification channel when the first manager is created, and then
// schedules each reminder on it. Callers pass texts already localized and test `Instance` before
// scheduling. The service keeps the schedule; this class stores nothing and never cancels.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/time.h"

namespace mower {

class NotificationManager : public Component {
    MOWER_COMPONENT(NotificationManager, Component)
public:
    static inline Ref<NotificationManager> Instance;

    int notifId = 0;  // the service's id of the last reminder sent (kept, not read)

    static void Reflect(TypeBuilder<NotificationManager>& t);

    // Schedules one reminder with `text` and `title` at the wall-clock time `time`.
    void MakeNotification(const std::string& text, const std::string& title, WallClock::TimePoint time);
    void MakeNotifAndroid(const std::string& text, const std::string& title, WallClock::TimePoint time);
    // Phones of the other family have no reminders in this game.
    void MakeNotifIPhone(const std::string& text, const std::string& title, WallClock::TimePoint time);

    void Awake() override;

    static constexpr const char* kChannelId = "channel_id";
};

}  // namespace mower
