// Desktop local notifications: channels and scheduled notifications kept in notifications.json in the
// writable data folder, replaced by id, written atomically so that they survive restarts. A
// notification whose time has come is delivered (logged) and leaves the schedule.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/services/Notifications.h"

namespace platform::services {

struct NotificationRecord {
    int id = 0;
    std::string channel;
    std::string title;
    std::string text;
    TimePoint fireTime;
};

struct NotificationSchedule {
    std::vector<NotificationChannel> channels;
    std::vector<NotificationRecord> notifications;  // in fire-time order, then by id
};

// Reads a schedule file; a missing file is an empty schedule. Throws std::runtime_error naming the
// file on a malformed one.
NotificationSchedule ReadNotificationSchedule(const std::string& path);
void WriteNotificationSchedule(const std::string& path, const NotificationSchedule& schedule);

class DesktopNotifications : public LocalNotifications {
public:
    DesktopNotifications(std::string path, std::shared_ptr<Clock> clock);
    NotificationChannel GetNotificationChannel(const std::string& id) override;
    void RegisterNotificationChannel(const NotificationChannel& channel) override;
    void SendNotification(const ScheduledNotification& notification, const std::string& channelId, int id) override;
    const std::string& path() const { return path_; }

private:
    NotificationSchedule Load();
    void Save(NotificationSchedule& schedule);

    std::string path_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace platform::services
