// notifications.json: reading, writing and the desktop notification stand-in.
#include "platform/services/desktop/DesktopNotifications.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "platform/engine/EngineLog.h"
#include "platform/fs/Files.h"
#include "platform/json/Json.h"

namespace platform::services {
namespace {
const OrderedJson& Member(const OrderedJson& j, const char* key, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) throw std::runtime_error(where + ": missing \"" + key + "\"");
    return *it;
}
std::string Text(const OrderedJson& j, const char* key, const std::string& where) {
    auto& v = Member(j, key, where);
    if (!v.is_string()) throw std::runtime_error(where + ": \"" + key + "\" must be a string");
    return v.get<std::string>();
}
long long Integer(const OrderedJson& j, const char* key, const std::string& where, long long lo, long long hi) {
    auto& v = Member(j, key, where);
    if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi)
        throw std::runtime_error(where + ": \"" + key + "\" must be an integer from " + std::to_string(lo) + " to " +
                                 std::to_string(hi));
    return v.get<long long>();
}
void Sort(std::vector<NotificationRecord>& list) {
    std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) {
        return a.fireTime != b.fireTime ? a.fireTime < b.fireTime : a.id < b.id;
    });
}
}  // namespace

NotificationSchedule ReadNotificationSchedule(const std::string& path) {
    NotificationSchedule s;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return s;
    OrderedJson root = ParseJson(platform::fs::ReadAll(path), path);
    if (!root.is_object()) throw std::runtime_error(path + ": the schedule must be a JSON object");
    if (auto it = root.find("channels"); it != root.end()) {
        if (!it->is_array()) throw std::runtime_error(path + ": \"channels\" must be an array");
        for (size_t i = 0; i < it->size(); ++i) {
            std::string where = path + ": channels[" + std::to_string(i) + "]";
            auto& c = (*it)[i];
            if (!c.is_object()) throw std::runtime_error(where + " must be an object");
            s.channels.push_back({Text(c, "id", where), Text(c, "name", where), Text(c, "description", where),
                                  static_cast<Importance>(Integer(c, "importance", where, 0, 5))});
        }
    }
    if (auto it = root.find("notifications"); it != root.end()) {
        if (!it->is_array()) throw std::runtime_error(path + ": \"notifications\" must be an array");
        for (size_t i = 0; i < it->size(); ++i) {
            std::string where = path + ": notifications[" + std::to_string(i) + "]";
            auto& n = (*it)[i];
            if (!n.is_object()) throw std::runtime_error(where + " must be an object");
            NotificationRecord r;
            r.id = static_cast<int>(Integer(n, "id", where, INT32_MIN, INT32_MAX));
            r.channel = Text(n, "channel", where);
            r.title = Text(n, "title", where);
            r.text = Text(n, "text", where);
            r.fireTime = TimePoint(std::chrono::seconds(Integer(n, "fireUnixTime", where, 0, 253402300799LL)));
            s.notifications.push_back(std::move(r));
        }
    }
    Sort(s.notifications);
    return s;
}

void WriteNotificationSchedule(const std::string& path, const NotificationSchedule& schedule) {
    OrderedJson root;
    root["channels"] = OrderedJson::array();
    for (auto& c : schedule.channels)
        root["channels"].push_back({{"id", c.id}, {"name", c.name}, {"description", c.description},
                                    {"importance", static_cast<int>(c.importance)}});
    root["notifications"] = OrderedJson::array();
    for (auto& n : schedule.notifications)
        root["notifications"].push_back({{"id", n.id}, {"channel", n.channel}, {"title", n.title}, {"text", n.text},
                                         {"fireTime", FormatLocalDateTime(n.fireTime)},
                                         {"fireUnixTime", UnixSeconds(n.fireTime)}});
    platform::fs::WriteAtomic(path, root.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace) + "\n");
}

DesktopNotifications::DesktopNotifications(std::string path, std::shared_ptr<Clock> clock)
    : path_(std::move(path)), clock_(std::move(clock)) {}

NotificationSchedule DesktopNotifications::Load() {
    try {
        return ReadNotificationSchedule(path_);
    } catch (const std::exception& e) {
        // Kept aside rather than overwritten, so that nothing is lost without a trace.
        std::error_code ec;
        std::filesystem::rename(path_, path_ + ".bad", ec);
        EngineLog::Warning(std::string("notifications: unreadable schedule set aside as ") + path_ + ".bad: " + e.what());
        return {};
    }
}

void DesktopNotifications::Save(NotificationSchedule& schedule) {
    auto now = clock_->Now();
    auto& list = schedule.notifications;
    for (auto& n : list)
        if (n.fireTime <= now) EngineLog::Info("notifications: delivered " + std::to_string(n.id) + " \"" + n.title + "\"");
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& n) { return n.fireTime <= now; }), list.end());
    Sort(list);
    WriteNotificationSchedule(path_, schedule);
}

NotificationChannel DesktopNotifications::GetNotificationChannel(const std::string& id) {
    for (auto& c : Load().channels)
        if (c.id == id) return c;
    return {};
}

void DesktopNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
    auto s = Load();
    auto it = std::find_if(s.channels.begin(), s.channels.end(), [&](auto& c) { return c.id == channel.id; });
    if (it != s.channels.end())
        *it = channel;
    else
        s.channels.push_back(channel);
    Save(s);
}

void DesktopNotifications::SendNotification(const ScheduledNotification& notification, const std::string& channelId,
                                            int id) {
    auto s = Load();
    auto& list = s.notifications;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& n) { return n.id == id; }), list.end());
    list.push_back({id, channelId, notification.title, notification.text, notification.fireTime});
    Save(s);
}

}  // namespace platform::services
