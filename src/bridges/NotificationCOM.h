// The local-notification bridge: notification texts by script id, scheduled once after a delay or
// daily at a local time of day (three days ahead) on the channel "fossil_notice".
#pragma once

#include <map>
#include <memory>
#include <string>

#include "util/Singleton.h"

class ANotification {
public:
    static constexpr const char* noticeChannel = "fossil_notice";

    int sid = 0;
    std::string title;
    std::string content;

    ANotification() = default;
    ANotification(int id, std::string t, std::string c) : sid(id), title(std::move(t)), content(std::move(c)) {}

    void SetOncePush(int addTimetick);
    void SetEveryDayPush(int hour, int minute, int second);

private:
    void EnsureChannel();
    void Schedule(long long delaySeconds, long long id);
};

class NotificationCOM : public SingletonMono<NotificationCOM> {
public:
    std::map<int, std::shared_ptr<ANotification>> dict;

    // The start hook is empty: the component does not publish itself.
    void Start() override {}

    // Fails when `sid` already has a text; the existing text stays.
    void InitPush(int sid, const std::string& title, const std::string& content);
    void SetOncePush(int sid, int addTimetick);
    void SetEveryDayPush(int sid, int hour, int minute, int second);
};
