// larkmoor notifications list: the desktop notification schedule of a data folder, by fire time.
#include <cstdio>
#include <memory>

#include "Commands.h"
#include "host/HostOptions.h"
#include "platform/services/desktop/DesktopNotifications.h"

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
        // fire time, id, channel, title, text: one notification a line, tab-separated.
        for (auto& n : schedule.notifications)
            std::printf("%s\t%d\t%s\t%s\t%s\n", services::FormatLocalDateTime(n.fireTime).c_str(), n.id,
                        n.channel.c_str(), n.title.c_str(), n.text.c_str());
    });
}
