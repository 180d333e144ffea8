// The desktop analytics and attribution stand-ins and their shared event journal.
#include "platform/services/desktop/EventJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/engine/EngineLog.h"
#include "platform/services/desktop/Deferred.h"

namespace platform::services {

// Writes analytics and attribution events as single JSON lines at the end of one file, where the
// "sdk" member tells the two sources apart. Both services pass their events to Append, which
// builds the complete text first and then opens, writes and closes the file under a mutex. File
// errors are logged and not reported to the caller, so a full disk does not disturb the game.
EventJournal::EventJournal(std::string path, std::shared_ptr<Clock> clock)
    : path_(std::move(path)), clock_(std::move(clock)) {}

void EventJournal::Append(const std::string& sdk, const std::string& event, const OrderedJson& params) {
    // Read once, so that both time members describe the same moment.
    auto now = clock_->Now();
    OrderedJson line;
    line["time"] = FormatLocalDateTime(now);
    line["unixTime"] = UnixSeconds(now);
    line["sdk"] = sdk;
    line["event"] = event;
    // A null value becomes {}, so readers of the file find an object in "params" even for events
    // without any.
    line["params"] = params.is_null() ? OrderedJson::object() : params;
    // Invalid UTF-8 in a script's text is replaced rather than failing the event.
    std::string text = line.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace) + "\n";

    std::lock_guard<std::mutex> guard(lock_);
    std::error_code ec;
    auto dir = std::filesystem::path(path_).parent_path();
    // A failure here is not reported separately; the open below then fails and logs it.
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    // O_APPEND places the line at the current end of the file. Opening it for each event means a
    // file deleted while the game runs is created again.
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        EngineLog::Warning("analytics: cannot open " + path_ + ": " + std::system_category().message(errno));
        return;
    }
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n != static_cast<ssize_t>(text.size()))
        EngineLog::Warning("analytics: cannot append to " + path_ + ": " + std::system_category().message(errno));
    ::close(fd);
}

DesktopAnalytics::DesktopAnalytics(std::shared_ptr<EventJournal> journal, int dependencyStatus)
    : journal_(std::move(journal)), dependencyStatus_(dependencyStatus) {}

AsyncOp<int> DesktopAnalytics::CheckAndFixDependencies() {
    AsyncOp<int> op;
    RunNextFrame([op, status = dependencyStatus_] { op.Complete(status); }, weak_from_this());
    return op;
}

// Created on the first call; later calls return the same object.
std::shared_ptr<AnalyticsApp> DesktopAnalytics::DefaultInstance() {
    if (!app_) app_ = std::make_shared<AnalyticsApp>(AnalyticsApp{"[DEFAULT]"});
    return app_;
}

void DesktopAnalytics::LogEvent(const std::string& name) {
    // With collection off the event is dropped, not kept for later.
    if (!collecting_) return;
    journal_->Append("analytics", name, OrderedJson::object());
}

void DesktopAttribution::TrackEvent(const AttributionEvent& event) {
    OrderedJson params = OrderedJson::object();
    // Revenue and currency are written together or not at all: an event without revenue has {} as
    // its params, even if a currency is set.
    if (event.revenue) {
        params["revenue"] = *event.revenue;
        params["currency"] = event.currency;
    }
    journal_->Append("attribution", event.token, params);
}

}  // namespace platform::services
