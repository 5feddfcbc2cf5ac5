// Local reminders: the manager registers the game's one channel once, schedules on it with the
// stored icons, and the schedule fires on the wall clock; the runner's `notifications` lists what
// is still due. The desktop backend keeps the schedule in the store across runs.
#include <gtest/gtest.h>

#include <chrono>

#include "app/run_mower.h"
#include "core/engine_fixture.h"
#include "engine/core/notify/notification_schedule.h"
#include "platform/notifications.h"
#include "platform/time.h"
#include "services/NotificationManager.h"

namespace mower::test {
namespace {

WallClock::TimePoint At(std::int64_t unix) {
    return WallClock::TimePoint(std::chrono::seconds(unix));
}

class Reminders : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto service = std::make_unique<RecordingNotifications>();
        recorder = service.get();
        Notifications::Install(std::move(service));
        WallClock::Set(At(kStart));
        WriteScene("Two", R"({"roots": [{"name": "A", "components": [{"type": "NotificationManager"}]},
                                       {"name": "B", "components": [{"type": "NotificationManager"}]}]})");
        LoadNow("Two");
    }
    void TearDown() override {
        NotificationManager::Instance = nullptr;
        Notifications::Install(nullptr);
        EngineTest::TearDown();
    }
    static constexpr std::int64_t kStart = 1767225600;  // 2026-01-01 00:00:00 UTC
    RecordingNotifications* recorder = nullptr;
};

TEST_F(Reminders, OneChannelForTheWholeRunEvenWithASecondManager) {
    ASSERT_EQ(recorder->channelRegistrations, 1);
    const NotificationChannel& c = recorder->channels().at(0);
    EXPECT_EQ(c.id, "channel_id");
    EXPECT_EQ(c.name, "Default Channel");
    EXPECT_EQ(c.description, "Generic notifications");
    EXPECT_EQ(c.importance, NotificationImportance::High);
    EXPECT_FALSE(c.canBypassDnd || c.canShowBadge || c.enableLights || c.enableVibration);
    // The manager that registered is the first one created.
    EXPECT_EQ(NotificationManager::Instance->gameObject()->name(), "A");
}

TEST_F(Reminders, AReminderFiresOnceWhenTheWallClockReachesIt) {
    NotificationManager& m = *NotificationManager::Instance;
    m.MakeNotification("Your gift is ready", "Daily gift", At(kStart + 86400));
    m.MakeNotification("Pumpkins are back", "Halloween", At(kStart + 3600));
    ASSERT_GT(m.notifId, 0);
    auto due = Notifications::Get().Scheduled();
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].notification.title, "Halloween");  // by fire time, not by order of sending
    EXPECT_EQ(due[1].notification.smallIcon, "icon_small");
    EXPECT_EQ(due[1].notification.largeIcon, "icon_large");
    EXPECT_TRUE(due[1].notification.autoCancel);

    WallClock::Set(At(kStart + 3599));
    Frame();
    EXPECT_TRUE(recorder->shown.empty());
    WallClock::Set(At(kStart + 3600));
    Frame(3);
    ASSERT_EQ(recorder->shown.size(), 1u);
    EXPECT_EQ(recorder->shown[0].notification.text, "Pumpkins are back");
    EXPECT_EQ(Notifications::Get().Scheduled().size(), 1u);
}

TEST_F(Reminders, AnUnknownChannelIsRefusedWithALogLine) {
    LocalNotification n;
    n.title = "x";
    EXPECT_EQ(Notifications::Get().Send(n, "other"), 0);
    EXPECT_TRUE(LogHas(Log::TakeCaptured(), "no channel \"other\""));
    EXPECT_TRUE(Notifications::Get().Scheduled().empty());
}

TEST(RemindersRun, TheRunnerListsTheScheduleOnItsClock) {
    // The long-lived object carries the manager, so any first scene has one.
    auto run = RunMower("--headless --script -", "scene Entry\nnotifications\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    auto bad = RunMower("--headless --script -", "notifications now\n");
    EXPECT_EQ(bad.status, 2);
}

}  // namespace
}  // namespace mower::test
