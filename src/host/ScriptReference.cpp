// Prints the binding's catalogue of a fully published state as the script reference.
#include "host/ScriptReference.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "host/LuaManager.h"
#include "platform/lua/LuaState.h"

namespace lua = platform::lua;

namespace {

// What LuaManager::Initialize sets and calls; kept beside it in meaning, listed here because they are
// plain Lua values rather than bindings.
const std::pair<const char*, const char*> kGlobals[] = {
    {"Host", "the table every host class and engine type is published under"},
    {"ANDROID_BUILD", "true: the scripts run in the Android build"},
    {"HostEntry", "the host's entry component (Host.Larkmoor.Main)"},
    {"GetContainer", "defined by the scripts (as a global): returns the container scene object, called once at boot"},
};
const std::pair<const char*, const char*> kHooks[] = {
    {"Main()", "run once at boot, after the main module"},
    {"MainUpdate()", "every frame, after the environment's tick"},
    {"MainPause(bool paused)", "on pause (true, after MainSaveData) and on resume (false)"},
    {"MainSaveData()", "before MainPause(true) and before MainQuit()"},
    {"MainQuit()", "when the app quits"},
    {"MainClick()", "on every UI button click, before the button's own logic (LuaManager.luaClick)"},
};

// Where the host does not do what a script author would assume; kept with the generator, so that the
// reference and these notes are one page.
const std::pair<const char*, const char*> kDifferences[] = {
    {"Modules come from script bundles only",
     "`require \"game/rules\"` finds the bundle `l_game_rules`, packed from `game/rules.lua`; `package.path` "
     "and `package.cpath` are empty, so no loose file or native library loads. A dot is no separator "
     "(`require \"game.rules\"` looks for `l_game.rules`), and bundle names are lower case, so `Game/Rules.lua` "
     "and `game/rules.lua` cannot both be packed. Messages and tracebacks name the source file "
     "(`game/rules.lua:12:`)."},
    {"Hooks are looked up once, before `Main()` runs",
     "The main module's own chunk must define `MainUpdate`, `MainPause`, `MainSaveData`, `MainQuit` and "
     "`MainClick`: they are fetched right after it has run, so a hook that `Main()` or a later script defines "
     "is never called, and assigning another function later changes nothing. The one exception is "
     "`Host.LuaManager.luaClick`, which may be replaced at any time."},
    {"`GetContainer` is a global",
     "It is looked up in the global table, not in the private environment the hooks come from, and called "
     "after `Main()`; without it the boot fails once `Main()` has run."},
    {"An error in a hook or callback does not stop the game",
     "It is logged with its traceback, shown on the error panel, and the next event calls the hook again; "
     "`MainUpdate` failing skips that frame's pool tick. `larkmoor run --strict` makes any such error the "
     "exit status 3."},
    {"Asynchronous loads call back with nil when they fail",
     "`LoadAssetGameObjectAsync`, `LoadAssetTexture2DAsync` and `LoadAssetMaterialtAsync` call the callback "
     "with nil when the bundle or the asset cannot be read, instead of never: check the value before use."},
    {"`CameraManager.HitTest` has two forms",
     "`HitTest(ray, hit, length, mask)` fills the `hit` given and `HitTest(ray, length, mask)` makes a new "
     "one; both return `ok, hit`, as the out parameter is handed back."},
    {"`SendRequest` takes at most 65,535 bytes",
     "A frame's length travels in two bytes: a longer body raises an error at the call and nothing is sent."},
    {"Byte arrays are Lua strings",
     "Received messages, `SendRequest`'s body and other `bytes` are plain Lua strings of raw bytes."},
    {"Callback members take a function or nil",
     "Assigning anything else to a member of a `function` type (`luaClick = 5`) raises at the assignment, "
     "naming the member, instead of failing at the first call."},
    {"A member a class does not have reads as nil",
     "Scripts may probe (`if obj.something then`); nothing raises. In a development run (`--scripts`) the "
     "first read of each such member logs one warning with the closest name the class has."},
    {"Launcher status strings",
     "\"200\" ends a step that went well; \"Update Failed：\" and the file, or \"Extract Failed：\" with "
     "the packaged record's file and member, end one that did not (the colon is a full-width one)."},
    {"Files",
     "`Utils.FileReadAllText` returns nil for a missing file, drops a UTF-8 byte-order mark and raises "
     "for a file over 64 MiB; `Utils.FileWriteAllText` makes the folders and replaces the file whole."},
    {"`LuaManager.Release()`",
     "`Env` reads as nil at once and the environment closes at the end of the frame; nothing makes a new one "
     "(a development run's reload aside)."},
    {"A reload (`run --watch`) is a fresh environment",
     "`MainSaveData` and `MainQuit` run, then every scene object, task, timer, tween, UI object and package of "
     "the old scripts goes, and the new ones boot: globals and module state do not survive, so keep what must "
     "in `MainSaveData`."},
    {"`ANDROID_BUILD` is true on the desktop too", "It says which build the scripts were written for."},
};

int KindOrder(const std::string& kind) {
    static const char* order[] = {"constructor", "static",          "method",           "property", "read-only",
                                  "write-only",  "static property", "static read-only", "value"};
    for (int i = 0; i < 9; ++i)
        if (kind == order[i]) return i;
    return 99;
}

std::string Line(const lua::CatalogueEntry& e, const lua::CatalogueMember& m) {
    std::string cls = "Host." + e.qualifiedName;
    std::string sig = lua::ResolveTypeNames(m.signature);
    if (m.kind == "constructor") return "`" + cls + sig + "` — constructor";
    if (m.kind == "static") return "`" + cls + "." + m.name + sig + "` — static";
    if (m.kind == "method") return "`obj:" + m.name + sig + "`";
    if (m.kind == "value") return "`" + m.name + " = " + sig + "`";
    bool isStatic = m.kind.rfind("static", 0) == 0;
    std::string target = isStatic ? cls + "." + m.name : "obj." + m.name;
    std::string access = m.kind.find("property") != std::string::npos ? "read/write"
                         : m.kind == "write-only"                     ? "write-only"
                                                                      : "read-only";
    return "`" + target + (sig.empty() ? "" : " : " + sig) + "` — " + (isStatic ? "static, " : "") + access;
}

// Every function type in a signature, as "function(...)" with its result when it has one.
std::vector<std::string> FunctionTypes(const std::string& sig) {
    std::vector<std::string> out;
    const std::string key = "function(";
    for (size_t at = sig.find(key); at != std::string::npos; at = sig.find(key, at + 1)) {
        size_t i = at + key.size();
        int depth = 1;
        while (i < sig.size() && depth > 0) {
            if (sig[i] == '(') ++depth;
            if (sig[i] == ')') --depth;
            ++i;
        }
        std::string type = sig.substr(at, i - at);
        if (sig.compare(i, 4, " -> ") == 0) {
            size_t j = i + 4;
            int d = 0;
            while (j < sig.size() && !(d == 0 && (sig[j] == ',' || sig[j] == ')'))) {
                if (sig[j] == '(' || sig[j] == '{') ++d;
                if (sig[j] == ')' || sig[j] == '}') --d;
                ++j;
            }
            type += sig.substr(i, j - i);
        }
        out.push_back(type);
    }
    return out;
}

}  // namespace

std::string ScriptReferenceMarkdown() {
    lua::State state;
    LuaManager::PublishScriptSurface(state);
    lua::Catalogue& cat = state.catalogue();

    std::string md =
        "# Script reference\n\n"
        "Everything the host gives the game's scripts, one line each. Generated from the binding tables by\n"
        "`larkmoor docs scripting`; do not edit by hand, run `make docs` after changing a binding.\n\n"
        "Types: `integer`, `number`, `bool`, `string`, `bytes` (a Lua string of raw bytes), `{T}` (a sequence),\n"
        "`{string: T}` (a table by name), `T?` (T or nil), `function(...) -> R` (a script function the host\n"
        "calls), host classes by their name under `Host`. `obj` is an instance. A member of type `{T}` is a\n"
        "copy: change it by assigning a whole table. One of type `view {T}` is the host's own list or map:\n"
        "reads, writes, `#`, `pairs`, `ipairs` and the table library (`table.insert`, `table.remove`) reach\n"
        "the host at once (`rawget`, `next` and `setmetatable` do not work on it); assigning a table replaces\n"
        "it. A member of a `function` type takes a function or nil, and nothing else.\n\n";

    md += "## Globals\n\n";
    for (auto& [name, what] : kGlobals) md += std::string("- `") + name + "` — " + what + "\n";
    md +=
        "\n## Hooks the host calls\n\nLooked up in the scripts' private environment, which falls through to the "
        "globals.\n\n";
    for (auto& [name, what] : kHooks) md += std::string("- `") + name + "` — " + what + "\n";

    md += "\n## Where the host differs from what you might assume\n\n";
    for (auto& [title, text] : kDifferences) md += std::string("- **") + title + ".** " + text + "\n";

    md += "\n## Built-in modules\n\n";
    std::vector<std::string> modules = cat.modules;
    std::sort(modules.begin(), modules.end());
    lua_State* L = state.L();
    for (const std::string& m : modules) {
        lua_getglobal(L, "require");
        lua_pushstring(L, m.c_str());
        lua::ProtectedCall(L, 1, 1);
        std::vector<std::string> fns;
        if (lua_istable(L, -1)) {
            lua_pushnil(L);
            while (lua_next(L, -2)) {
                if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1)) fns.emplace_back(lua_tostring(L, -2));
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
        std::sort(fns.begin(), fns.end());
        std::string list;
        for (auto& f : fns) list += (list.empty() ? "" : ", ") + f;
        md += "- `require \"" + m + "\"` — " + list + "\n";
    }

    std::vector<const lua::CatalogueEntry*> entries;
    for (auto& e : cat.entries) entries.push_back(&e);
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->qualifiedName < b->qualifiedName; });

    // Callback shapes: every function type a member takes or gives, with who does.
    std::map<std::string, std::set<std::string>> shapes;
    for (auto* e : entries) {
        for (auto& m : e->members) {
            std::string sig = lua::ResolveTypeNames(m.signature);
            for (auto& f : FunctionTypes(sig))
                shapes[f].insert(e->qualifiedName + (m.name.empty() ? "" : "." + m.name));
        }
    }
    md += "\n## Callback shapes\n\n";
    for (auto& [shape, users] : shapes) {
        std::string list;
        for (auto& u : users) list += (list.empty() ? "" : ", ") + u;
        md += "- `" + shape + "` — " + list + "\n";
    }

    md += "\n## Classes and enumerations\n";
    for (auto* e : entries) {
        md += "\n### Host." + e->qualifiedName + (e->isEnum ? " (enumeration)" : "") + "\n\n";
        std::vector<const lua::CatalogueMember*> members;
        for (auto& m : e->members) members.push_back(&m);
        if (!e->isEnum)
            std::stable_sort(members.begin(), members.end(), [](auto* a, auto* b) {
                if (KindOrder(a->kind) != KindOrder(b->kind)) return KindOrder(a->kind) < KindOrder(b->kind);
                return a->name < b->name;
            });
        for (auto* m : members) md += "- " + Line(*e, *m) + "\n";
    }
    return md;
}
