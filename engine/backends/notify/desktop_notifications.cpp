// Desktop notifications: schedule in the settings store, display through libnotify.
#include "engine/backends/notify/desktop_notifications.h"

#include <libnotify/notify.h>

#include <nlohmann/json.hpp>

#include "engine/core/notify/notification_schedule.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/text_direction.h"

namespace mower {
namespace {

using nlohmann::json;

// The app's notification icons are shipped pictures; the service wants a file path.
std::string IconPath(const std::string& name) {
    // An empty name or a picture that was not shipped both give "", which the caller passes to
    // libnotify as no icon.
    if (name.empty()) return {};
    const std::string file = "MowerArena/Icons/" + name + ".png";
    return Resources::Exists(file) ? Resources::PathOf(file) : std::string();
}

// On failure `error` holds the reason and the result is false; on success `error` is left
// untouched.
bool ShowWithLibnotify(const ScheduledNotification& reminder, std::string& error) {
    // The connection to libnotify is made at the first reminder shown, not at start. After a
    // failed init the next reminder tries again.
    if (!notify_is_initted() && !notify_init("Mower Arena")) {
        error = "the desktop has no notification service";
        return false;
    }
    const LocalNotification& n = reminder.notification;
    // The small icon stands in only when no large one is named; a large icon whose file is missing
    // gives no icon at all.
    const std::string icon = IconPath(n.largeIcon.empty() ? n.smallIcon : n.largeIcon);
    // Right-to-left texts are kept reversed, as the dictionary hands them out; the desktop lays
    // text out itself and needs them in reading order.
    const std::string title = LogicalOrderOf(n.title), text = LogicalOrderOf(n.text);
    NotifyNotification* note =
        notify_notification_new(title.c_str(), text.c_str(), icon.empty() ? nullptr : icon.c_str());
    notify_notification_set_urgency(note, NOTIFY_URGENCY_NORMAL);
    // GLib wants the error pointer null before the call and allocates it on failure, so it is
    // freed here once its message is copied.
    GError* failure = nullptr;
    const bool shown = notify_notification_show(note, &failure);
    if (!shown) {
        error = failure && failure->message ? failure->message : "the notification service refused it";
        if (failure) g_error_free(failure);
    }
    // Drops our own reference only; a notification already shown stays on the desktop.
    g_object_unref(G_OBJECT(note));
    return shown;
}

// The keys must stay the same as those FromJson looks up, or schedules already stored no longer
// load.
json ToJson(const ScheduledNotification& r) {
    const LocalNotification& n = r.notification;
    return {{"id", r.id},
            {"channel", r.channel},
            {"title", n.title},
            {"text", n.text},
            {"fireTime", n.fireTime},
            {"smallIcon", n.smallIcon},
            {"largeIcon", n.largeIcon},
            {"autoCancel", n.autoCancel}};
}

// Needs a positive integer id, an integer fireTime and the strings channel, title and text; icons
// and autoCancel are optional. On false `r` may be half filled, so the caller must discard it.
bool FromJson(const json& j, ScheduledNotification& r) {
    if (!j.is_object()) return false;
    // Leaves `out` as it was when the key is absent or not a string.
    auto text = [&](const char* key, std::string& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    auto id = j.find("id");
    auto fire = j.find("fireTime");
    if (id == j.end() || !id->is_number_integer() || fire == j.end() || !fire->is_number_integer())
        return false;
    r.id = id->get<int>();
    r.notification.fireTime = fire->get<std::int64_t>();
    if (r.id <= 0 || !text("channel", r.channel) || !text("title", r.notification.title) ||
        !text("text", r.notification.text))
        return false;
    // The results are ignored on purpose: a missing icon keeps the field's default.
    text("smallIcon", r.notification.smallIcon);
    text("largeIcon", r.notification.largeIcon);
    if (auto it = j.find("autoCancel"); it != j.end() && it->is_boolean())
        r.notification.autoCancel = it->get<bool>();
    return true;
}

class DesktopNotifications final : public NotificationSchedule {
public:
    // An empty `display` selects libnotify. The schedule is loaded in the body, once the members
    // are set up.
    DesktopNotifications(std::int64_t nowUnix, NotificationDisplay display)
        : display_(display ? std::move(display) : NotificationDisplay(ShowWithLibnotify)) {
        Load(nowUnix);
    }
    ~DesktopNotifications() override {
        if (notify_is_initted()) notify_uninit();
    }

protected:
    bool Show(const ScheduledNotification& reminder) override {
        std::string error;
        if (display_(reminder, error)) return true;
        if (!reportedFailure_) {
            Log::Error("notifications: cannot show reminders (" + error + "); the game goes on without them");
            reportedFailure_ = true;
        }
        return false;
    }

    // Writes the whole schedule over the old one, with nextId so that numbering carries on in the
    // next run.
    void Persist() override {
        json list = json::array();
        for (const ScheduledNotification& r : reminders()) list.push_back(ToJson(r));
        Prefs::SetString(kNotificationScheduleKey, json{{"nextId", nextId()}, {"reminders", list}}.dump());
    }

private:
    void Load(std::int64_t nowUnix) {
        const std::string text = Prefs::GetString(kNotificationScheduleKey);
        if (text.empty()) return;
        // With exceptions off, malformed text comes back as a discarded value, which the next test
        // catches.
        json doc = json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object() || !doc.contains("reminders") ||
            !doc["reminders"].is_array()) {
            Log::Error("notifications: the stored schedule is not readable; starting with none");
            return;
        }
        std::vector<ScheduledNotification> kept;
        int dropped = 0, broken = 0;
        for (const json& entry : doc["reminders"]) {
            ScheduledNotification r;
            if (!FromJson(entry, r)) {
                ++broken;
                continue;
            }
            // With nowUnix 1000000 the cut is 1000000 - 86400 = 913600: a fireTime of 913600 is
            // kept, 913599 is dropped.
            if (r.notification.fireTime < nowUnix - kMissedReminderGraceSeconds) {
                ++dropped;
                continue;
            }
            kept.push_back(std::move(r));
        }
        if (broken)
            Log::Error("notifications: " + std::to_string(broken) +
                       " stored reminders were damaged and dropped");
        if (dropped)
            Log::Info("notifications: " + std::to_string(dropped) +
                      " reminders fell due long ago and were dropped");
        int nextId = 1;
        if (auto it = doc.find("nextId"); it != doc.end() && it->is_number_integer()) nextId = it->get<int>();
        // Must come before Persist(), which writes what reminders() and nextId() return.
        Restore(std::move(kept), nextId);
        // Saves the cleaned list, so the same entries are not counted and logged again at the next
        // start.
        if (dropped || broken) Persist();
    }

    NotificationDisplay display_;
    bool reportedFailure_ = false;
};

}  // namespace

// The stored schedule is already read and pruned when this returns.
std::unique_ptr<INotificationService> MakeDesktopNotifications(std::int64_t nowUnix,
                                                               NotificationDisplay display) {
    return std::make_unique<DesktopNotifications>(nowUnix, std::move(display));
}

}  // namespace mower
