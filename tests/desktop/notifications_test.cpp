// The desktop reminder backend: the schedule survives a restart through the settings store, a
// reminder missed while the game was closed is shown once at the next start (or dropped when it
// is more than a day old), and a desktop without a notification service costs one log line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backends/notify/desktop_notifications.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace mower {
namespace {

constexpr std::int64_t kNow = 1767225600;

struct Display {
    std::vector<std::string> shown;
    bool works = true;
    NotificationDisplay fn() {
        return [this](const ScheduledNotification& r, std::string& error) {
            if (!works) {
                error = "no session bus";
                return false;
            }
            shown.push_back(r.notification.title);
            return true;
        };
    }
};

NotificationChannel Channel() {
    NotificationChannel c;
    c.id = "channel_id";
    return c;
}

LocalNotification Reminder(const std::string& title, std::int64_t at) {
    LocalNotification n;
    n.title = title;
    n.text = title + " text";
    n.fireTime = at;
    return n;
}

class DesktopReminders : public ::testing::Test {
protected:
    void SetUp() override {
        Prefs::Install(MakeMemoryPrefs());
        Log::TakeCaptured();
    }
    void TearDown() override { Prefs::Install(nullptr); }
};

TEST_F(DesktopReminders, TheScheduleOutlivesTheRunAndMissedOnesShowOnce) {
    Display first;
    {
        auto service = MakeDesktopNotifications(kNow, first.fn());
        service->RegisterChannel(Channel());
        service->Send(Reminder("soon", kNow + 600), "channel_id");
        service->Send(Reminder("tomorrow", kNow + 86400), "channel_id");
        service->Send(Reminder("next week", kNow + 7 * 86400), "channel_id");
        service->Poll(kNow + 10);
        EXPECT_TRUE(first.shown.empty());
    }
    // Closed for two days: "soon" fell due long ago, "tomorrow" less than a day ago.
    Display second;
    auto service = MakeDesktopNotifications(kNow + 2 * 86400, second.fn());
    auto scheduled = service->Scheduled();
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].notification.title, "tomorrow");
    service->Poll(kNow + 2 * 86400);
    service->Poll(kNow + 2 * 86400 + 1);
    EXPECT_EQ(second.shown, std::vector<std::string>{"tomorrow"});
    // A new reminder never reuses the id of one from the earlier run.
    service->RegisterChannel(Channel());
    EXPECT_GT(service->Send(Reminder("later", kNow + 9 * 86400), "channel_id"), scheduled[1].id);

    Display third;
    auto again = MakeDesktopNotifications(kNow + 2 * 86400 + 5, third.fn());
    EXPECT_EQ(again->Scheduled().size(), 2u);  // "next week" and "later"; "tomorrow" was shown
}

TEST_F(DesktopReminders, NoNotificationServiceIsOneLogLineAndTheGameGoesOn) {
    Display none;
    none.works = false;
    auto service = MakeDesktopNotifications(kNow, none.fn());
    service->RegisterChannel(Channel());
    service->Send(Reminder("a", kNow), "channel_id");
    service->Send(Reminder("b", kNow + 1), "channel_id");
    service->Poll(kNow);
    service->Poll(kNow + 1);
    int lines = 0;
    for (const LogLine& l : Log::TakeCaptured())
        lines += l.text.find("cannot show reminders") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(service->Scheduled().empty());
}

TEST_F(DesktopReminders, ADamagedStoredScheduleIsALogLineNotACrash) {
    for (const char* stored : {"not json", "[]", R"({"reminders": [{"id": "x"}, 7]})"}) {
        Prefs::SetString(kNotificationScheduleKey, stored);
        auto service = MakeDesktopNotifications(kNow);
        EXPECT_TRUE(service->Scheduled().empty()) << stored;
        auto lines = Log::TakeCaptured();
        EXPECT_FALSE(lines.empty()) << stored;
    }
}

}  // namespace
}  // namespace mower
