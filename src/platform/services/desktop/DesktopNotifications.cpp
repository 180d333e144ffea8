// notifications.json: reading, writing and the desktop notification stand-in.
#include "platform/services/desktop/DesktopNotifications.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "platform/engine/EngineLog.h"
#include "platform/engine/LogText.h"
#include "platform/fs/Files.h"
#include "platform/json/Json.h"
#include "platform/json/Record.h"

namespace platform::services {
namespace {
// The file's form of a channel and of a notification; the Unix time is what counts, the local time
// beside it is for people reading the file.
struct ChannelEntry {
    std::string id, name, description;
    int importance = 3;
};
// WriteNotificationSchedule fills this by position, and the four adjacent strings would still
// compile if swapped, so a change of order here must be repeated there.
struct NotificationEntry {
    int id = 0;
    std::string channel, title, text, fireTime;
    long long fireUnixTime = 0;
};
struct ScheduleFile {
    std::vector<ChannelEntry> channels;
    std::vector<NotificationEntry> notifications;
};

// The tables are function-local statics, built on the first call and then reused for both reading
// and writing, so the two directions cannot drift apart.
const json::Table<ScheduleFile>& ScheduleTable() {
    using C = json::Fields<ChannelEntry>;
    using N = json::Fields<NotificationEntry>;
    using S = json::Fields<ScheduleFile>;
    static const json::Table<ChannelEntry> channel{{
        C::Member("id", &ChannelEntry::id).Required().NotEmpty(),
        C::Member("name", &ChannelEntry::name).Default(""),
        C::Member("description", &ChannelEntry::description).Default(""),
        C::Member("importance", &ChannelEntry::importance).Range(0, 5).Default(3),
    }};
    // A record must have id, channel and fireUnixTime, while the texts may be absent. The upper
    // limit of fireUnixTime is the last second of the year 9999 in UTC.
    static const json::Table<NotificationEntry> notification{{
        N::Member("id", &NotificationEntry::id).Required(),
        N::Member("channel", &NotificationEntry::channel).Required(),
        N::Member("title", &NotificationEntry::title).Default(""),
        N::Member("text", &NotificationEntry::text).Default(""),
        N::Member("fireTime", &NotificationEntry::fireTime).Default(""),
        N::Member("fireUnixTime", &NotificationEntry::fireUnixTime).Required().Range(0, 253402300799.0),
    }};
    static const json::Table<ScheduleFile> table{{
        S::Records("channels", &ScheduleFile::channels, channel),
        S::Records("notifications", &ScheduleFile::notifications, notification),
    }};
    return table;
}

// Earlier times come first and the lower id breaks a tie: ids 7 and 3 due at the same second end
// up as 3, 7.
void Sort(std::vector<NotificationRecord>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](auto& a, auto& b) { return a.fireTime != b.fireTime ? a.fireTime < b.fireTime : a.id < b.id; });
}
}  // namespace

NotificationSchedule ReadNotificationSchedule(const std::string& path) {
    NotificationSchedule s;
    std::error_code ec;
    // This overload reports trouble through ec instead of throwing, so a path that cannot be
    // examined also gives the empty schedule.
    if (!std::filesystem::exists(path, ec)) return s;
    ScheduleFile file;
    json::ReadRecord(ScheduleTable(), platform::fs::ReadAll(path), path, file);
    // The cast to Importance relies on the table's 0 to 5 range.
    for (auto& c : file.channels)
        s.channels.push_back({c.id, c.name, c.description, static_cast<Importance>(c.importance)});
    // The fireTime text is dropped here: editing it alone in the file changes nothing, and the
    // next write derives it again from the Unix time.
    for (auto& n : file.notifications)
        s.notifications.push_back({n.id, n.channel, n.title, n.text, TimePoint(std::chrono::seconds(n.fireUnixTime))});
    // The file may have been edited by hand, so its order is not relied on.
    Sort(s.notifications);
    return s;
}

void WriteNotificationSchedule(const std::string& path, const NotificationSchedule& schedule) {
    ScheduleFile file;
    for (auto& c : schedule.channels)
        file.channels.push_back({c.id, c.name, c.description, static_cast<int>(c.importance)});
    for (auto& n : schedule.notifications)
        file.notifications.push_back(
            {n.id, n.channel, n.title, n.text, FormatLocalDateTime(n.fireTime), UnixSeconds(n.fireTime)});
    OrderedJson root = ScheduleTable().Write(file);
    // The replace handler turns invalid UTF-8 in a title or text into a replacement character; the
    // default handler would throw and the whole schedule would go unsaved.
    platform::fs::WriteAtomic(path, root.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace) + "\n");
}

DesktopNotifications::DesktopNotifications(std::string path, std::shared_ptr<Clock> clock)
    : path_(std::move(path)), clock_(std::move(clock)) {}

// Nothing is cached: each public operation starts from the file as it is now. A read failure ends
// here as an empty schedule, so callers need no error path of their own.
NotificationSchedule DesktopNotifications::Load() {
    try {
        return ReadNotificationSchedule(path_);
    } catch (const std::exception& e) {
        // Kept aside rather than overwritten, so that nothing is lost without a trace.
        std::error_code ec;
        std::filesystem::rename(path_, path_ + ".bad", ec);
        EngineLog::Warning(std::string("notifications: unreadable schedule set aside as ") + path_ +
                           ".bad: " + e.what());
        return {};
    }
}

void DesktopNotifications::Save(NotificationSchedule& schedule) {
    auto now = clock_->Now();
    auto& list = schedule.notifications;
    for (auto& n : list)
        if (n.fireTime <= now)
            EngineLog::Info("notifications: delivered " + std::to_string(n.id) + " \"" + EscapeForPrinting(n.title) +
                            "\"");
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& n) { return n.fireTime <= now; }), list.end());
    Sort(list);
    WriteNotificationSchedule(path_, schedule);
}

// Binding the loop to the member keeps the temporary schedule alive until the loop ends. An
// unknown id gives a default-constructed channel.
NotificationChannel DesktopNotifications::GetNotificationChannel(const std::string& id) {
    for (auto& c : Load().channels)
        if (c.id == id) return c;
    return {};
}

void DesktopNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
    auto s = Load();
    auto it = std::find_if(s.channels.begin(), s.channels.end(), [&](auto& c) { return c.id == channel.id; });
    // A known id is overwritten in place and keeps its position in the file.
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
    // Removing the old record first keeps ids unique: sending id 5 twice leaves only the second
    // one scheduled.
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& n) { return n.id == id; }), list.end());
    list.push_back({id, channelId, notification.title, notification.text, notification.fireTime});
    Save(s);
}

}  // namespace platform::services
