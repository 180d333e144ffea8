// Notification texts and the once and daily schedules.
#include "bridges/NotificationCOM.h"

#include <climits>
#include <stdexcept>

#include "platform/services/Services.h"

namespace services = platform::services;

// Schedules local notifications from texts kept by script id. NotificationCOM finds the entry and
// passes the call on; the entry ensures the channel exists, works out the delay and gives Schedule
// an id derived from its sid.
void ANotification::EnsureChannel() {
    auto& n = *services::Services().notifications;
    if (n.GetNotificationChannel(noticeChannel).id == noticeChannel) return;
    n.RegisterNotificationChannel(
        {noticeChannel, "Default Channel", "Generic notifications", services::Importance::High});
}

void ANotification::Schedule(long long delaySeconds, long long id) {
    // Platform ids are 32-bit: a script id past 214748 would wrap into another notification's id.
    if (id < INT_MIN || id > INT_MAX)
        throw std::out_of_range("notification id " + std::to_string(id) + " (script id " + std::to_string(sid) +
                                ") is beyond the platform's 32-bit ids");
    auto& set = services::Services();
    services::ScheduledNotification n{title, content, set.clock->Now() + std::chrono::seconds(delaySeconds)};
    set.notifications->SendNotification(n, noticeChannel, static_cast<int>(id));
}

void ANotification::SetOncePush(int addTimetick) {
    EnsureChannel();
    // A delay of zero or less schedules nothing. The product is widened first, so a large sid
    // reaches the range check in Schedule instead of overflowing an int.
    if (addTimetick > 0) Schedule(addTimetick, static_cast<long long>(sid) * 10000);
}

void ANotification::SetEveryDayPush(int hour, int minute, int second) {
    EnsureChannel();
    long long target = static_cast<long long>(hour) * 3600 + static_cast<long long>(minute) * 60 + second;
    long long current = services::LocalSecondsOfDay(services::Services().clock->Now());
    // At 09:00 (32400) a target of 08:00 (28800) gives 28800 + 86400 - 32400 = 82800 seconds, 23
    // hours. A target equal to the current second also waits a full day.
    long long delay = target > current ? target - current : target + 86400 - current;
    for (int k = 0; k < 3; ++k) {
        // Sid 7 uses ids 70000 to 70002; the first is also the id of its once push.
        Schedule(delay, static_cast<long long>(sid) * 10000 + k);
        delay += 86400;
    }
}

void NotificationCOM::InitPush(int sid, const std::string& title, const std::string& content) {
    if (dict.count(sid))
        throw std::invalid_argument("An item with the same key has already been added. Key: " + std::to_string(sid));
    dict[sid] = std::make_shared<ANotification>(sid, title, content);
}

void NotificationCOM::SetOncePush(int sid, int addTimetick) {
    auto it = dict.find(sid);
    // An unknown sid or a null entry is ignored silently.
    if (it != dict.end() && it->second) it->second->SetOncePush(addTimetick);
}

void NotificationCOM::SetEveryDayPush(int sid, int hour, int minute, int second) {
    auto it = dict.find(sid);
    if (it != dict.end() && it->second) it->second->SetEveryDayPush(hour, minute, second);
}
