// NotificationCOM and ANotification as the scripts see them; `dict` is a view of the texts by script id.
#include "bridges/BridgesBinding.h"
#include "bridges/NotificationCOM.h"
#include "platform/lua/Binding.h"

namespace lua = platform::lua;

void BindNotificationCOM(lua::State& state) {
    lua::Bind<ANotification>(state, "ANotification")
        .Factory([](int sid, std::string title, std::string content) {
            return std::make_shared<ANotification>(sid, title, content);
        })
        .Property("sid", &ANotification::sid)
        .Property("title", &ANotification::title)
        .Property("content", &ANotification::content)
        .Method("SetOncePush", &ANotification::SetOncePush)
        .Method("SetEveryDayPush", &ANotification::SetEveryDayPush);
    lua::Bind<NotificationCOM>(state, "NotificationCOM")
        .Method("InitPush", [](NotificationCOM* n, int sid, std::string title,
                               std::string content) { n->InitPush(sid, title, content); })
        .Method("SetOncePush", &NotificationCOM::SetOncePush)
        .Method("SetEveryDayPush", &NotificationCOM::SetEveryDayPush)
        .ContainerProperty("dict", &NotificationCOM::dict)
        .Getter("gameObject",
                [](NotificationCOM* n) { return n->gameObject() ? n->gameObject()->shared_from_this() : nullptr; });
}
