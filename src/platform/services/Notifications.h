// The platform's local notification service: channels and notifications scheduled by integer id.
#pragma once

#include <string>

#include "platform/services/Clock.h"

namespace platform::services {

enum class Importance { None = 0, Low = 2, Default = 3, High = 4 };

struct NotificationChannel {
    std::string id;  // empty: no such channel
    std::string name;
    std::string description;
    Importance importance = Importance::Default;
};

struct ScheduledNotification {
    std::string title;
    std::string text;
    TimePoint fireTime;
};

class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;
    virtual NotificationChannel GetNotificationChannel(const std::string& id) = 0;
    virtual void RegisterNotificationChannel(const NotificationChannel& channel) = 0;
    // Scheduling under an id that is already scheduled replaces the earlier notification.
    virtual void SendNotification(const ScheduledNotification& notification, const std::string& channelId, int id) = 0;
};

}  // namespace platform::services
