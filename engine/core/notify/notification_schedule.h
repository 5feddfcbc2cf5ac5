// The schedule every notification backend shares: channels, reminders sorted by fire time, ids,
// and showing what is due. A backend says how a reminder is shown (`Show`) and may keep the
// schedule somewhere that outlives the process (`Persist`, `Restore`).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/notifications.h"

namespace mower {

class NotificationSchedule : public INotificationService {
public:
    void RegisterChannel(const NotificationChannel& channel) override;
    int Send(const LocalNotification& notification, const std::string& channelId) override;
    void Cancel(int id) override;
    std::vector<ScheduledNotification> Scheduled() const override { return scheduled_; }
    void SetReceivedHandler(std::function<void(const ScheduledNotification&)> handler) override {
        received_ = std::move(handler);
    }
    void Poll(std::int64_t nowUnix) override;

    const std::vector<NotificationChannel>& channels() const { return channels_; }

protected:
    // Puts one due reminder in front of the player; false when it could not be shown.
    virtual bool Show(const ScheduledNotification& reminder) = 0;
    // The schedule changed (added, cancelled, shown).
    virtual void Persist() {}
    // Replaces the schedule (a backend restoring what an earlier run left).
    void Restore(std::vector<ScheduledNotification> reminders, int nextId);
    std::vector<ScheduledNotification>& reminders() { return scheduled_; }
    int nextId() const { return nextId_; }
    bool HasChannel(const std::string& id) const;

private:
    std::vector<NotificationChannel> channels_;
    std::vector<ScheduledNotification> scheduled_;
    std::function<void(const ScheduledNotification&)> received_;
    int nextId_ = 1;
};

// The in-memory schedule used until a backend is installed and by headless runs: it records what
// it showed so tests and the runner can read it.
class RecordingNotifications final : public NotificationSchedule {
public:
    std::vector<ScheduledNotification> shown;  // in the order they were shown
    int channelRegistrations = 0;              // calls of RegisterChannel, repeats counted

    void RegisterChannel(const NotificationChannel& channel) override {
        ++channelRegistrations;
        NotificationSchedule::RegisterChannel(channel);
    }

protected:
    bool Show(const ScheduledNotification& reminder) override {
        shown.push_back(reminder);
        return true;
    }
};

}  // namespace mower
