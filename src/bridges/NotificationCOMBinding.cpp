// NotificationCOM and ANotification as the scripts see them; `dict` travels as a table by script id.
#include "bridges/BridgesBinding.h"
#include "bridges/NotificationCOM.h"
#include "platform/lua/Binding.h"

namespace lua = platform::lua;
using Dict = std::map<int, std::shared_ptr<ANotification>>;

namespace platform::lua {
// Lets the scripts read and assign the notification map as a plain table. Push builds a new table
// and Get a new map, so adding or removing an entry in a table that was read does not change the
// bridge until the table is assigned back, which replaces the whole map.
template <>
struct Convert<Dict> {
    static bool Is(lua_State* L, int i) { return lua_istable(L, i); }
    static Dict Get(lua_State* L, int i) {
        if (!lua_istable(L, i)) throw BindingError("bad argument #" + std::to_string(i) + ": table expected");
        // Made absolute because the key and value pushed below would shift what a negative index
        // refers to.
        int abs = lua_absindex(L, i);
        Dict out;
        lua_pushnil(L);
        while (lua_next(L, abs)) {
            // Pops the value at the end of each pass, also when a conversion throws, and leaves
            // the key on top, where lua_next expects it.
            struct Pop {
                lua_State* L;
                ~Pop() { lua_pop(L, 1); }
            } pop{L};
            if (!Convert<int>::Is(L, -2)) throw BindingError("dict keys must be integer script ids");
            int key = Convert<int>::Get(L, -2);
            out[key] = Convert<std::shared_ptr<ANotification>>::Get(L, -1);
        }
        return out;
    }
    static void Push(lua_State* L, const Dict& d) {
        lua_createtable(L, 0, static_cast<int>(d.size()));
        for (auto& [k, v] : d) {
            Convert<std::shared_ptr<ANotification>>::Push(L, v);
            // Takes the value off the stack, so the table is on top again for the next entry.
            lua_rawseti(L, -2, k);
        }
    }
};
}  // namespace platform::lua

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
    // InitPush throws for a sid already present, whereas assigning dict replaces entries without
    // that check.
    lua::Bind<NotificationCOM>(state, "NotificationCOM")
        .Method("InitPush", [](NotificationCOM* n, int sid, std::string title,
                               std::string content) { n->InitPush(sid, title, content); })
        .Method("SetOncePush", &NotificationCOM::SetOncePush)
        .Method("SetEveryDayPush", &NotificationCOM::SetEveryDayPush)
        .Property("dict", &NotificationCOM::dict)
        .Getter("gameObject",
                [](NotificationCOM* n) { return n->gameObject() ? n->gameObject()->shared_from_this() : nullptr; });
}
