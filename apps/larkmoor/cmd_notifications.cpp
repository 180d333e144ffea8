// larkmoor notifications list: the desktop notification schedule of a data folder, by fire time.
#include <cstdio>
#include <memory>

#include "Commands.h"
#include "host/HostOptions.h"
#include "platform/services/desktop/DesktopNotifications.h"
#include "util/StringUtils.h"

void RegisterNotificationsCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("notifications", "Show the local notifications the game has scheduled");
    cmd->require_subcommand(1);
    auto* list = cmd->add_subcommand("list", "List scheduled notifications in fire-time order");
    auto data = std::make_shared<std::string>(Larkmoor::DefaultDataHome() + "/data");
    list->add_option("--data", *data, "Writable data folder")->capture_default_str();
    list->callback([data] {
        namespace services = platform::services;
        auto schedule = services::ReadNotificationSchedule(*data + "/notifications.json");
        if (schedule.notifications.empty()) {
            std::printf("no notifications scheduled\n");
            return;
        }
        // fire time, id, channel, title, text: one notification a line, tab-separated. The texts are
        // the game's (or whoever wrote the file): a tab, a line break or an escape sequence in one is
        // printed escaped, so it can neither forge a field or a line nor drive the terminal.
        for (auto& n : schedule.notifications)
            std::printf("%s\t%d\t%s\t%s\t%s\n", services::FormatLocalDateTime(n.fireTime).c_str(), n.id,
                        utils::EscapeForPrinting(n.channel).c_str(), utils::EscapeForPrinting(n.title).c_str(),
                        utils::EscapeForPrinting(n.text).c_str());
    });
}
