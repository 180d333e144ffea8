// Class records, userdata handles, metatables and the call trampolines of the script binding.
#include "platform/lua/Binding.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <fmt/format.h>

#include <mutex>
#include <string_view>

#include "platform/engine/EngineLog.h"

namespace platform::lua {
namespace {

// Registry and metatable keys by address (lua_rawgetp): no string to intern on the paths every host
// object a script touches takes. The registry also maps each ClassInfo* to its class's metatable.
const char kObjectCacheKey = 0;   // registry[&kObjectCacheKey]: userdata by object, weak values
const char kHandleMarkerKey = 0;  // metatable[&kHandleMarkerKey] = true: a host object's userdata

std::mutex& InfoMutex() {
    static std::mutex m;
    return m;
}
// Never destroyed: userdata finalizers of an environment closed late in the process still read them.
std::unordered_map<std::type_index, std::unique_ptr<ClassInfo>>& Infos() {
    static auto* infos = new std::unordered_map<std::type_index, std::unique_ptr<ClassInfo>>;
    return *infos;
}

using HostFn = std::function<int(lua_State*)>;

// Runs a host callable on the current Lua stack: C++ exceptions become Lua errors once every C++
// object of the call is gone, so lua_error never jumps over a destructor.
int RunHost(HostFn& fn, lua_State* L) {
    {
        try {
            return fn(L);
        } catch (const std::exception& e) {
            lua_pushstring(L, e.what());
        } catch (...) {
            lua_pushstring(L, "unknown host exception");
        }
    }
    return lua_error(L);
}

// A host callable as a Lua C function (the callable is upvalue 1).
int Trampoline(lua_State* L) { return RunHost(*static_cast<HostFn*>(lua_touserdata(L, lua_upvalueindex(1))), L); }

int GcFunction(lua_State* L) {
    auto* fn = static_cast<std::function<int(lua_State*)>*>(lua_touserdata(L, 1));
    fn->~function();
    return 0;
}

struct OverloadSet {
    std::vector<Overload> overloads;
    std::string name;
    int first = 1;
};

int CallOverloads(const OverloadSet& set, lua_State* L) {
    int nargs = lua_gettop(L) - set.first + 1;
    if (set.overloads.size() == 1) {
        const Overload& o = set.overloads.front();
        if (nargs > o.arity) lua_settop(L, set.first - 1 + o.arity);
        return o.invoke(L, set.first);
    }
    for (const Overload& o : set.overloads)
        if (o.arity == nargs && o.matches(L, set.first)) return o.invoke(L, set.first);
    // Trailing nils may stand for missing arguments.
    for (const Overload& o : set.overloads)
        if (o.arity > nargs && o.matches(L, set.first)) return o.invoke(L, set.first);
    throw BindingError(fmt::format("{}: no overload matches these {} arguments", set.name, nargs));
}

int HandleGc(lua_State* L) {
    auto* h = static_cast<ObjectHandle*>(lua_touserdata(L, 1));
    h->~ObjectHandle();
    return 0;
}

int HandleEq(lua_State* L) {
    ObjectHandle* a = ToHandle(L, 1);
    ObjectHandle* b = ToHandle(L, 2);
    lua_pushboolean(L, a && b && a->raw == b->raw);
    return 1;
}

int HandleToString(lua_State* L) {
    ObjectHandle* h = ToHandle(L, 1);
    if (!h) return 0;
    lua_pushfstring(L, "%s: %p%s", h->cls->qualifiedName.c_str(), h->raw, h->Expired() ? " (destroyed)" : "");
    return 1;
}

// The distance between two names, letter case aside (Levenshtein).
size_t NameDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// A read of a member the class does not have, in a development run: one warning per class and name,
// with the closest published name among the string keys of the tables at `tables`. Only on a miss,
// so reads of real members pay nothing. Raises nothing: scripts may probe for members.
void WarnMissingMember(lua_State* L, const std::string& owner, std::initializer_list<int> tables) {
    StateCore* core = *static_cast<StateCore**>(lua_getextraspace(L));
    if (!core || !core->warnMissingMembers || lua_type(L, 2) != LUA_TSTRING) return;
    const std::string member = lua_tostring(L, 2);
    if (!core->warnedMembers.insert(owner + "." + member).second) return;
    std::string closest;
    size_t best = std::string::npos;
    for (int t : tables) {
        lua_pushnil(L);
        while (lua_next(L, t)) {
            lua_pop(L, 1);
            if (lua_type(L, -1) != LUA_TSTRING) continue;
            std::string_view name = lua_tostring(L, -1);
            if (name.starts_with("__")) continue;
            if (size_t d = NameDistance(member, name); d < best) best = d, closest = name;
        }
    }
    luaL_where(L, 1);
    std::string where = lua_tostring(L, -1);
    lua_pop(L, 1);
    // A near name: a slip of a few letters, or another spelling of the same word.
    const bool near = best != std::string::npos && best <= std::max<size_t>(2, member.size() / 3);
    EngineLog::Warning(fmt::format("{}Host.{} has no member \"{}\"{}", where, owner, member,
                                   near ? " (did you mean " + closest + "?)" : ""));
}

// __index of a class's userdata: upvalue 1 the methods, upvalue 2 the getters (host callables, run
// in place on this stack: the object stays at index 1 and the getter pushes the result on top).
int HandleIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) == LUA_TNIL) {
        if (const ObjectHandle* h = ToHandle(L, 1))
            WarnMissingMember(L, h->cls->qualifiedName, {lua_upvalueindex(1), lua_upvalueindex(2)});
        return 1;
    }
    return RunHost(*static_cast<HostFn*>(lua_touserdata(L, -1)), L);
}

// __newindex of a class's userdata and of a class table: upvalue 1 the setters (host callables run in
// place: target at 1, key at 2, value at 3), upvalue 2 what to call the target in the error
// ("Net.LoginAuthResp has no writable member", "... static member").
int SetterNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TNIL) {
        return luaL_error(L, "%s '%s'", lua_tostring(L, lua_upvalueindex(2)),
                          lua_tostring(L, 2) ? lua_tostring(L, 2) : "?");
    }
    RunHost(*static_cast<HostFn*>(lua_touserdata(L, -1)), L);
    return 0;
}

// __index of a class table (static members): upvalue 1 the static getters, upvalue 2 the class's
// name. The table itself holds the static methods and any nested classes.
int StaticIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_isnil(L, -1)) {
        WarnMissingMember(L, lua_tostring(L, lua_upvalueindex(2)), {1, lua_upvalueindex(1)});
        return 1;
    }
    lua_call(L, 0, 1);
    return 1;
}

void PushHostFunctionObject(lua_State* L, HostFn fn);

// A table of name -> host callable, for HandleIndex and SetterNewIndex to run in place.
void PushTableOfFunctionObjects(lua_State* L, const std::vector<std::pair<std::string, HostFn>>& fns) {
    lua_createtable(L, 0, static_cast<int>(fns.size()));
    for (auto& [name, fn] : fns) {
        PushHostFunctionObject(L, fn);
        lua_setfield(L, -2, name.c_str());
    }
}

void PushTableOfFunctions(lua_State* L,
                          const std::vector<std::pair<std::string, std::function<int(lua_State*)>>>& fns) {
    lua_createtable(L, 0, static_cast<int>(fns.size()));
    for (auto& [name, fn] : fns) {
        PushHostFunction(L, fn);
        lua_setfield(L, -2, name.c_str());
    }
}

}  // namespace

// __call of a class table: drops the table itself and calls the constructors (upvalue 1).
int CallConstructors(lua_State* L) {
    lua_remove(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

bool ClassInfo::Reaches(const ClassInfo* target, void* p, void** out) const {
    if (!target) return false;
    if (this == target) {
        *out = p;
        return true;
    }
    for (const Base& b : bases)
        if (b.info->Reaches(target, b.upcast(p), out)) return true;
    return false;
}

std::shared_ptr<StateCore> Registry::CoreOf(lua_State* L) {
    lua_State* main = L;
    StateCore* core = *static_cast<StateCore**>(lua_getextraspace(main));
    if (!core) throw BindingError("Lua state not created by the host");
    return core->shared_from_this();
}

std::string ResolveTypeNames(const std::string& signature) {
    std::string out;
    size_t pos = 0;
    while (pos < signature.size()) {
        size_t at = signature.find('@', pos);
        size_t end = at == std::string::npos ? std::string::npos : signature.find('@', at + 1);
        if (end == std::string::npos) {
            out += signature.substr(pos);
            break;
        }
        out += signature.substr(pos, at - pos);
        std::string mangled = signature.substr(at + 1, end - at - 1);
        std::string name;
        {
            std::lock_guard lock(InfoMutex());
            for (auto& [type, info] : Infos())
                if (info && mangled == type.name()) name = info->qualifiedName;
        }
        if (name.empty()) {
            int status = 0;
            char* d = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
            name = status == 0 && d ? d : mangled;
            std::free(d);
            // Our own namespace says nothing to a script author.
            for (size_t p = name.find("platform::"); p != std::string::npos; p = name.find("platform::"))
                name.erase(p, 10);
        }
        out += name;
        pos = end + 1;
    }
    return out;
}

const ClassInfo* Registry::InfoByType(std::type_index t) {
    std::lock_guard lock(InfoMutex());
    auto it = Infos().find(t);
    return it == Infos().end() ? nullptr : it->second.get();
}

ClassInfo* Registry::Declare(std::type_index t, const std::string& qualifiedName) {
    std::lock_guard lock(InfoMutex());
    auto& slot = Infos()[t];
    if (!slot) {
        slot = std::make_unique<ClassInfo>();
        slot->type = t;
    }
    slot->qualifiedName = qualifiedName;
    return slot.get();
}

std::string MetatableName(const ClassInfo* info) { return "larkmoor.class:" + info->qualifiedName; }

void PushNamespaceTable(lua_State* L, const std::string& dottedPath) {
    lua_getglobal(L, "Host");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, "Host");
    }
    size_t start = 0;
    while (start < dottedPath.size()) {
        size_t dot = dottedPath.find('.', start);
        std::string part = dottedPath.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        lua_getfield(L, -1, part.c_str());
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setfield(L, -3, part.c_str());
        }
        lua_remove(L, -2);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
}

ObjectHandle* ToHandle(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
    const bool ours = lua_rawgetp(L, -1, &kHandleMarkerKey) == LUA_TBOOLEAN;
    lua_pop(L, 2);
    return ours ? static_cast<ObjectHandle*>(lua_touserdata(L, index)) : nullptr;
}

namespace {
void PushNewHandle(lua_State* L, const ClassInfo* info, ObjectHandle handle) {
    void* mem = lua_newuserdata(L, sizeof(ObjectHandle));
    new (mem) ObjectHandle(std::move(handle));
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, info) != LUA_TTABLE) {
        lua_pop(L, 1);
        static_cast<ObjectHandle*>(mem)->~ObjectHandle();
        lua_pop(L, 1);
        throw BindingError("class not published in this environment: " + info->qualifiedName);
    }
    lua_setmetatable(L, -2);
}
}  // namespace

ObjectHandle* NewInlineHandle(lua_State* L, const ClassInfo* info, size_t size) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &info->inlineMetatableKey) != LUA_TTABLE) {
        lua_pop(L, 1);
        return nullptr;
    }
    void* mem = lua_newuserdata(L, size);
    auto* h = new (mem) ObjectHandle();
    h->cls = info;
    h->inlineValue = true;
    lua_rotate(L, -2, 1);  // userdata below its metatable
    lua_setmetatable(L, -2);
    return h;
}

void PushHandle(lua_State* L, const ClassInfo* info, ObjectHandle handle) {
    // A value the script owns has no identity to keep (a new Vector3 each time, as a struct would).
    if (info->value && handle.strong) {
        PushNewHandle(L, info, std::move(handle));
        return;
    }
    // One userdata per live object, so that scripts may compare and key tables by host objects.
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kObjectCacheKey) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_createtable(L, 0, 1);
        lua_pushstring(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kObjectCacheKey);
    }
    lua_rawgetp(L, -1, handle.raw);
    if (ObjectHandle* cached = ToHandle(L, -1)) {
        if (cached->cls == info && !cached->Expired()) {
            // A first push may have been by plain pointer; an owning push makes the script's handle
            // keep the object too.
            if (!cached->strong && !cached->weakHeld) {
                cached->strong = std::move(handle.strong);
                cached->weak = std::move(handle.weak);
                cached->weakHeld = handle.weakHeld;
            }
            lua_remove(L, -2);
            return;
        }
    }
    lua_pop(L, 1);
    const void* raw = handle.raw;
    try {
        PushNewHandle(L, info, std::move(handle));
    } catch (...) {
        lua_pop(L, 1);  // the cache
        throw;
    }
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, raw);
    lua_remove(L, -2);
}

bool HasLiveHandle(lua_State* L, const void* raw) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kObjectCacheKey) != LUA_TTABLE) {
        lua_pop(L, 1);
        return false;
    }
    lua_rawgetp(L, -1, raw);
    const ObjectHandle* h = ToHandle(L, -1);
    const bool live = h && !h->Expired();
    lua_pop(L, 2);
    return live;
}

namespace {
void PushHostFunctionObject(lua_State* L, HostFn fn) {
    void* mem = lua_newuserdata(L, sizeof(HostFn));
    new (mem) HostFn(std::move(fn));
    if (luaL_newmetatable(L, "larkmoor.function")) {
        lua_pushcfunction(L, GcFunction);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
}
}  // namespace

void PushHostFunction(lua_State* L, std::function<int(lua_State*)> fn) {
    PushHostFunctionObject(L, std::move(fn));
    lua_pushcclosure(L, Trampoline, 1);
}

void PushOverloadSet(lua_State* L, std::vector<Overload> overloads, const std::string& name, int first) {
    auto set = std::make_shared<OverloadSet>();
    set->overloads = std::move(overloads);
    set->name = name;
    set->first = first;
    PushHostFunction(L, [set](lua_State* L) { return CallOverloads(*set, L); });
}

ClassBuilderBase::ClassBuilderBase(State& state, ClassInfo* info) : state_(state), info_(info) {}

namespace {
void AddTo(std::vector<std::pair<std::string, std::vector<Overload>>>& list, const std::string& name, Overload o) {
    for (auto& [n, v] : list)
        if (n == name) {
            v.push_back(std::move(o));
            return;
        }
    list.push_back({name, {std::move(o)}});
}
void SetFn(std::vector<std::pair<std::string, std::function<int(lua_State*)>>>& list, const std::string& name,
           std::function<int(lua_State*)> fn) {
    for (auto& [n, f] : list)
        if (n == name) {
            f = std::move(fn);
            return;
        }
    list.push_back({name, std::move(fn)});
}
}  // namespace

void ClassBuilderBase::AddMethod(const std::string& name, Overload o) { AddTo(methods_, name, std::move(o)); }
void ClassBuilderBase::AddStatic(const std::string& name, Overload o) { AddTo(statics_, name, std::move(o)); }
void ClassBuilderBase::AddConstructor(Overload o) { constructors_.push_back(std::move(o)); }
void ClassBuilderBase::AddGetter(const std::string& name, std::function<int(lua_State*)> get, bool isStatic,
                                 std::string type) {
    SetFn(isStatic ? staticGetters_ : getters_, name, std::move(get));
    memberTypes_[(isStatic ? "static " : "") + name] = std::move(type);
}
void ClassBuilderBase::AddSetter(const std::string& name, std::function<int(lua_State*)> set, bool isStatic) {
    SetFn(isStatic ? staticSetters_ : setters_, name, std::move(set));
}

ClassBuilderBase::~ClassBuilderBase() {
    Record();
    Publish();
}

namespace {
std::string Signature(const Overload& o, size_t skip) {
    std::string s = "(";
    for (size_t i = skip; i < o.params.size(); ++i) s += (i > skip ? ", " : "") + o.params[i];
    s += ")";
    if (!o.result.empty()) s += " -> " + o.result;
    return s;
}
bool Has(const std::vector<std::pair<std::string, std::function<int(lua_State*)>>>& list, const std::string& name) {
    for (auto& [n, f] : list)
        if (n == name) return true;
    return false;
}
}  // namespace

void ClassBuilderBase::Record() {
    CatalogueEntry& e = state_.catalogue().Entry(info_->qualifiedName);
    auto add = [&](std::string kind, std::string name, std::string sig) {
        for (auto& m : e.members)
            if (m.kind == kind && m.name == name && m.signature == sig) return;
        e.members.push_back({std::move(kind), std::move(name), std::move(sig)});
    };
    for (auto& c : constructors_) add("constructor", "", Signature(c, 0));
    for (auto& [n, v] : statics_)
        for (auto& o : v) add("static", n, Signature(o, 0));
    for (auto& [n, f] : rawStatics_) add("static", n, "(...)");
    for (auto& [n, v] : methods_)
        for (auto& o : v) add("method", n, Signature(o, 1));  // the first parameter is the object
    for (auto& [n, f] : getters_) add(Has(setters_, n) ? "property" : "read-only", n, memberTypes_[n]);
    for (auto& [n, f] : setters_)
        if (!Has(getters_, n)) add("write-only", n, "");
    for (auto& [n, f] : staticGetters_)
        add(Has(staticSetters_, n) ? "static property" : "static read-only", n, memberTypes_["static " + n]);
}

void ClassBuilderBase::Publish() {
    lua_State* L = state_.L();
    const std::string& qn = info_->qualifiedName;

    // Userdata metatable: methods and accessors of this class, then those of its bases not overridden.
    luaL_newmetatable(L, MetatableName(info_).c_str());
    int mt = lua_gettop(L);
    lua_pushvalue(L, mt);
    lua_rawsetp(L, LUA_REGISTRYINDEX, info_);
    lua_pushboolean(L, 1);
    lua_rawsetp(L, mt, &kHandleMarkerKey);
    lua_pushcfunction(L, HandleGc);
    lua_setfield(L, mt, "__gc");
    lua_pushcfunction(L, HandleEq);
    lua_setfield(L, mt, "__eq");
    lua_pushcfunction(L, HandleToString);
    lua_setfield(L, mt, "__tostring");

    lua_newtable(L);  // methods
    int methods = lua_gettop(L);
    for (auto& [name, overloads] : methods_) {
        PushOverloadSet(L, overloads, qn + ":" + name, 1);
        lua_setfield(L, methods, name.c_str());
    }
    PushTableOfFunctionObjects(L, getters_);
    int getters = lua_gettop(L);
    PushTableOfFunctionObjects(L, setters_);
    int setters = lua_gettop(L);
    // Inherit from the bases' published tables.
    for (auto& base : info_->bases) {
        luaL_getmetatable(L, MetatableName(base.info).c_str());
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            continue;
        }
        const char* parts[] = {"__methods", "__getters", "__setters"};
        int targets[] = {methods, getters, setters};
        for (int k = 0; k < 3; ++k) {
            lua_getfield(L, -1, parts[k]);
            if (lua_istable(L, -1)) {
                lua_pushnil(L);
                while (lua_next(L, -2)) {
                    lua_pushvalue(L, -2);
                    lua_rawget(L, targets[k]);
                    bool present = !lua_isnil(L, -1);
                    lua_pop(L, 1);
                    if (!present) {
                        lua_pushvalue(L, -2);
                        lua_insert(L, -2);
                        lua_rawset(L, targets[k]);
                    } else {
                        lua_pop(L, 1);
                    }
                }
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_pushvalue(L, methods);
    lua_setfield(L, mt, "__methods");
    lua_pushvalue(L, getters);
    lua_setfield(L, mt, "__getters");
    lua_pushvalue(L, setters);
    lua_setfield(L, mt, "__setters");

    lua_pushvalue(L, methods);
    lua_pushvalue(L, getters);
    lua_pushcclosure(L, HandleIndex, 2);
    lua_setfield(L, mt, "__index");
    lua_pushvalue(L, setters);
    lua_pushstring(L, (qn + " has no writable member").c_str());
    lua_pushcclosure(L, SetterNewIndex, 2);
    lua_setfield(L, mt, "__newindex");
    if (info_->value) {
        // Values held inside their userdata use the same metatable without its finalizer: Lua 5.3
        // keeps finalized objects a cycle longer and calls each finalizer on its own.
        lua_newtable(L);
        int inl = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, mt)) {
            const bool gc = lua_type(L, -2) == LUA_TSTRING && std::string_view(lua_tostring(L, -2)) == "__gc";
            if (gc) {
                lua_pop(L, 1);
                continue;
            }
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, inl);
        }
        lua_rawsetp(L, LUA_REGISTRYINDEX, &info_->inlineMetatableKey);
    }
    lua_settop(L, mt - 1);

    // Class table under Host: static methods as fields, static accessors and constructors through
    // its metatable.
    PushNamespaceTable(L, qn);
    int cls = lua_gettop(L);
    for (auto& [name, overloads] : statics_) {
        PushOverloadSet(L, overloads, qn + "." + name, 1);
        lua_setfield(L, cls, name.c_str());
    }
    for (auto& [name, fn] : rawStatics_) {
        PushHostFunction(L, fn);
        lua_setfield(L, cls, name.c_str());
    }
    lua_newtable(L);
    int smt = lua_gettop(L);
    PushTableOfFunctions(L, staticGetters_);
    lua_pushstring(L, qn.c_str());
    lua_pushcclosure(L, StaticIndex, 2);
    lua_setfield(L, smt, "__index");
    PushTableOfFunctionObjects(L, staticSetters_);
    lua_pushstring(L, (qn + " has no writable static member").c_str());
    lua_pushcclosure(L, SetterNewIndex, 2);
    lua_setfield(L, smt, "__newindex");
    if (!constructors_.empty()) {
        PushOverloadSet(L, constructors_, qn, 1);
        lua_pushcclosure(L, numberConstructor_ ? numberConstructor_ : CallConstructors, 1);
        lua_setfield(L, smt, "__call");
    }
    lua_setmetatable(L, cls);
    lua_pop(L, 1);
}

namespace {
// The userdata of a container view holds the view; its metatable (one per state) runs the view.
const char kContainerViewKey = 0;

ContainerView& ViewAt(lua_State* L, int index) {
    return **static_cast<std::shared_ptr<ContainerView>*>(lua_touserdata(L, index));
}

void PushViewMetatable(lua_State* L) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kContainerViewKey) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 8);
    lua_pushcfunction(L, [](lua_State* L) {
        static_cast<std::shared_ptr<ContainerView>*>(lua_touserdata(L, 1))->~shared_ptr();
        return 0;
    });
    lua_setfield(L, -2, "__gc");
    PushHostFunction(L, [](lua_State* L) {
        ViewAt(L, 1).Index(L);
        return 1;
    });
    lua_setfield(L, -2, "__index");
    PushHostFunction(L, [](lua_State* L) {
        ViewAt(L, 1).NewIndex(L);
        return 0;
    });
    lua_setfield(L, -2, "__newindex");
    PushHostFunction(L, [](lua_State* L) {
        lua_pushinteger(L, ViewAt(L, 1).Length());
        return 1;
    });
    lua_setfield(L, -2, "__len");
    // pairs(view): the view's own next, the view, nil.
    PushHostFunction(L, [](lua_State* L) {
        lua_settop(L, 2);
        return ViewAt(L, 1).Next(L) ? 2 : 0;
    });
    lua_pushcclosure(
        L,
        [](lua_State* L) {
            lua_pushvalue(L, lua_upvalueindex(1));
            lua_pushvalue(L, 1);
            lua_pushnil(L);
            return 3;
        },
        1);
    lua_setfield(L, -2, "__pairs");
    PushHostFunction(L, [](lua_State* L) {
        lua_pushfstring(L, "%s (a view of the host's container)", ViewAt(L, 1).name().c_str());
        return 1;
    });
    lua_setfield(L, -2, "__tostring");
    lua_pushliteral(L, "host container");
    lua_setfield(L, -2, "__name");
    // getmetatable() gives this instead of the table, so scripts cannot call its functions on other values.
    lua_pushliteral(L, "host container");
    lua_setfield(L, -2, "__metatable");
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kContainerViewKey);
}
}  // namespace

void PushContainerView(lua_State* L, std::shared_ptr<ContainerView> view) {
    void* mem = lua_newuserdata(L, sizeof(std::shared_ptr<ContainerView>));
    new (mem) std::shared_ptr<ContainerView>(std::move(view));
    PushViewMetatable(L);
    lua_setmetatable(L, -2);
}

bool IsContainerView(lua_State* L, int i) {
    if (lua_type(L, i) != LUA_TUSERDATA || !lua_getmetatable(L, i)) return false;
    const bool view = lua_rawgetp(L, LUA_REGISTRYINDEX, &kContainerViewKey) == LUA_TTABLE && lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return view;
}

PlainTable::PlainTable(lua_State* state, int i) : L(state), index(lua_absindex(state, i)) {
    if (!IsContainerView(L, index)) return;
    ViewAt(L, index).PushCopy(L);
    index = lua_gettop(L);
    pushed = true;
}

void CheckCallbackValue(lua_State* L, int index, const std::string& member) {
    if (lua_isnoneornil(L, index) || IsCallable(L, index)) return;
    throw BindingError(fmt::format("{}: a function or nil expected, got {}", member, luaL_typename(L, index)));
}

void PublishEnum(State& state, const std::string& qualifiedName,
                 const std::vector<std::pair<std::string, lua_Integer>>& values) {
    CatalogueEntry& e = state.catalogue().Entry(qualifiedName);
    e.isEnum = true;
    for (auto& [name, v] : values) e.members.push_back({"value", name, std::to_string(v)});
    lua_State* L = state.L();
    PushNamespaceTable(L, qualifiedName);
    for (auto& [name, v] : values) {
        lua_pushinteger(L, v);
        lua_setfield(L, -2, name.c_str());
    }
    lua_pop(L, 1);
}

}  // namespace platform::lua
