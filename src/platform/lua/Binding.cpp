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

std::mutex& InfoMutex() {
    static std::mutex m;
    return m;
}
// Never destroyed: userdata finalizers of an environment closed late in the process still read them.
std::unordered_map<std::type_index, std::unique_ptr<ClassInfo>>& Infos() {
    static auto* infos = new std::unordered_map<std::type_index, std::unique_ptr<ClassInfo>>;
    return *infos;
}

int RunHostFn(HostFn& fn, lua_State* L) {
    return RunHost(L, [&] { return fn(L); });
}

// A host callable as a Lua C function (the callable is upvalue 1).
int Trampoline(lua_State* L) { return RunHostFn(*static_cast<HostFn*>(lua_touserdata(L, lua_upvalueindex(1))), L); }

struct OverloadSet {
    std::vector<Overload> overloads;
    std::string name;
    int first = 1;
};

// A read/write member of a class: what reading it and assigning it run (either may be empty), in
// place on the Lua stack, on the object as `owner` (the class that published it). Kept in a userdata
// of its own in the class's table of members.
struct Member {
    const ClassInfo* owner;
    MemberFn get, set;
};

// The object at index 1 as an `owner`, checked once for the member that runs on it.
void* SelfOf(lua_State* L, const ClassInfo* owner) {
    ObjectHandle* h = ToHandle(L, 1);
    void* self = nullptr;
    if (h && h->cls->Reaches(owner, h->raw, &self) && !h->Expired()) return self;
    RefuseObject(L, 1, owner, owner->type);  // raises unless nil
    throw BindingError("method called on nil");
}

// Pushes a userdata holding a T, with a metatable (registry name `metatable`) that destroys it.
template <class T>
T* PushOwned(lua_State* L, const char* metatable, T value) {
    void* mem = lua_newuserdata(L, sizeof(T));
    T* p = new (mem) T(std::move(value));
    if (luaL_newmetatable(L, metatable)) {
        lua_pushcfunction(L, [](lua_State* L) {
            static_cast<T*>(lua_touserdata(L, 1))->~T();
            return 0;
        });
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    return p;
}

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

// __gc of a reference's userdata. What is left is a handle to nothing that reads as destroyed, should
// a script call the finalizer itself and use the object after.
int HandleGc(lua_State* L) {
    ObjectHandle* h = ToHandle(L, 1);
    if (!h || h->inlineValue) return 0;
    auto* r = static_cast<ReferenceHandle*>(h);
    const ClassInfo* cls = r->cls;
    r->~ReferenceHandle();
    auto* dead = new (r) ReferenceHandle();
    dead->cls = cls;
    dead->weakHeld = true;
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
    StateCore* core = CoreAt(L);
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

// __index of a class's userdata: upvalue 1 the class's members, by name: a method (a function,
// returned as it is) or a Member, whose getter runs in place on this stack (the object stays at
// index 1 and the getter pushes the result on top). One table read finds either; a miss may warn.
int HandleIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    const int kind = lua_rawget(L, lua_upvalueindex(1));
    if (kind == LUA_TUSERDATA) {
        const Member* m = static_cast<const Member*>(lua_touserdata(L, -1));
        if (!m->get) {
            lua_pushnil(L);  // write-only
            return 1;
        }
        return RunHost(L, [&] { return m->get(L, SelfOf(L, m->owner)); });
    }
    if (kind == LUA_TNIL)
        if (const ObjectHandle* h = ToHandle(L, 1)) WarnMissingMember(L, h->cls->qualifiedName, {lua_upvalueindex(1)});
    return 1;  // a method, or nil
}

[[noreturn]] int NoWritableMember(lua_State* L) {
    luaL_error(L, "%s '%s'", lua_tostring(L, lua_upvalueindex(2)), lua_tostring(L, 2) ? lua_tostring(L, 2) : "?");
    std::abort();  // luaL_error does not return
}

// __newindex of a class's userdata: upvalue 1 the members (a Member's setter runs in place: object at
// 1, key at 2, value at 3), upvalue 2 what to call the object in the error ("Net.LoginAuthResp has no
// writable member").
int MemberNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TUSERDATA) return NoWritableMember(L);
    const Member* m = static_cast<const Member*>(lua_touserdata(L, -1));
    if (!m->set) return NoWritableMember(L);
    RunHost(L, [&] { return m->set(L, SelfOf(L, m->owner)); });
    return 0;
}

// __newindex of a class table: upvalue 1 the static setters (host callables run in place: table at 1,
// key at 2, value at 3), upvalue 2 as for MemberNewIndex ("... has no writable static member").
int StaticNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TUSERDATA) return NoWritableMember(L);
    RunHostFn(*static_cast<HostFn*>(lua_touserdata(L, -1)), L);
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

void PushMember(lua_State* L, Member m) { PushOwned(L, "larkmoor.member", std::move(m)); }

// A table of name -> host callable, for StaticNewIndex to run in place.
void PushTableOfFunctionObjects(lua_State* L, const std::vector<std::pair<std::string, HostFn>>& fns) {
    lua_createtable(L, 0, static_cast<int>(fns.size()));
    for (auto& [name, fn] : fns) {
        PushOwned(L, "larkmoor.function", fn);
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

const char kHandleMarker = 0;

void* RefuseObject(lua_State* L, int i, const ClassInfo* info, std::type_index type) {
    if (lua_isnoneornil(L, i)) return nullptr;
    if (!info) throw BindingError(std::string("type not published to scripts: ") + type.name());
    ObjectHandle* h = ToHandle(L, i);
    void* out = nullptr;
    if (h && h->cls->Reaches(info, h->raw, &out)) throw BindingError(info->qualifiedName + " has been destroyed");
    throw BindingError("bad argument #" + std::to_string(i) + ": " + info->qualifiedName + " expected");
}

bool ClassInfo::ReachesBase(const ClassInfo* target, void* p, void** out) const {
    for (const Base& b : bases)
        if (b.info->Reaches(target, b.upcast(p), out)) return true;
    return false;
}

std::shared_ptr<StateCore> Registry::CoreOf(lua_State* L) {
    StateCore* core = CoreAt(L);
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
        slot->id = Infos().size() - 1;
    }
    slot->qualifiedName = qualifiedName;
    return slot.get();
}

std::string MetatableName(const ClassInfo* info) { return "larkmoor.class:" + info->qualifiedName; }

void PushNamespaceTable(lua_State* L, const std::string& dottedPath, int fields) {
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
            lua_createtable(L, 0, dot == std::string::npos ? fields : 0);
            lua_pushvalue(L, -1);
            lua_setfield(L, -3, part.c_str());
        }
        lua_remove(L, -2);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
}

namespace {
// The registry reference of a per-class metatable of this state, 0 when there is none.
int MetatableRef(const std::vector<int>& refs, const ClassInfo* info) {
    return info->id < refs.size() ? refs[info->id] : 0;
}

void SetRef(lua_State* L, std::vector<int>& refs, const ClassInfo* info) {
    if (refs.size() <= info->id) refs.resize(info->id + 1, 0);
    if (refs[info->id]) luaL_unref(L, LUA_REGISTRYINDEX, refs[info->id]);
    refs[info->id] = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Gives the userdata on top its metatable (registry reference `mt`) and the host objects' mark.
void MarkHandle(lua_State* L, int mt) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, mt);
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, const_cast<char*>(&kHandleMarker));
    lua_setuservalue(L, -2);
}

void PushNewHandle(lua_State* L, const ClassInfo* info, ReferenceHandle handle) {
    const StateCore* core = CoreAt(L);
    const int mt = core ? MetatableRef(core->classMetatables, info) : 0;
    if (!mt) throw BindingError("class not published in this environment: " + info->qualifiedName);
    void* mem = lua_newuserdata(L, sizeof(ReferenceHandle));
    new (mem) ReferenceHandle(std::move(handle));
    MarkHandle(L, mt);
}

// The table of userdata by host object (weak values), pushed; made on first use.
void PushObjectCache(lua_State* L) {
    StateCore* core = CoreAt(L);
    if (core->objectCache) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, core->objectCache);
        return;
    }
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    core->objectCache = luaL_ref(L, LUA_REGISTRYINDEX);
}
}  // namespace

ObjectHandle* NewInlineHandle(lua_State* L, const ClassInfo* info, size_t size) {
    const StateCore* core = CoreAt(L);
    const int mt = core ? MetatableRef(core->valueMetatables, info) : 0;
    if (!mt) return nullptr;
    auto* h = new (lua_newuserdata(L, size)) ObjectHandle();
    h->cls = info;
    h->inlineValue = true;
    MarkHandle(L, mt);
    return h;
}

void PushHandle(lua_State* L, const ClassInfo* info, ReferenceHandle handle) {
    // A value the script owns has no identity to keep (a new Vector3 each time, as a struct would).
    if (info->value && handle.strong) {
        PushNewHandle(L, info, std::move(handle));
        return;
    }
    // One userdata per live object, so that scripts may compare and key tables by host objects.
    PushObjectCache(L);
    lua_rawgetp(L, -1, handle.raw);
    if (ObjectHandle* found = ToHandle(L, -1); found && !found->inlineValue) {
        auto* cached = static_cast<ReferenceHandle*>(found);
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
    const StateCore* core = CoreAt(L);
    if (!core || !core->objectCache) return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, core->objectCache);
    lua_rawgetp(L, -1, raw);
    const ObjectHandle* h = ToHandle(L, -1);
    const bool live = h && !h->Expired();
    lua_pop(L, 2);
    return live;
}

void PushHostFunction(lua_State* L, std::function<int(lua_State*)> fn) {
    PushOwned(L, "larkmoor.function", std::move(fn));
    lua_pushcclosure(L, Trampoline, 1);
}

namespace {
// A set of overloads as a Lua C function (the set is upvalue 1): the call goes straight to the set.
int CallOverloadSet(lua_State* L) {
    auto* set = static_cast<OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
    return RunHost(L, [&] { return CallOverloads(*set, L); });
}
}  // namespace

void PushOverloadSet(lua_State* L, std::vector<Overload> overloads, const std::string& name, int first) {
    if (overloads.size() == 1 && overloads.front().direct && first == 1) {
        lua_pushcfunction(L, overloads.front().direct);
        return;
    }
    PushOwned(L, "larkmoor.overloads", OverloadSet{std::move(overloads), name, first});
    lua_pushcclosure(L, CallOverloadSet, 1);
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
template <class Fn>
bool Has(const std::vector<std::pair<std::string, Fn>>& list, const std::string& name) {
    for (auto& [n, f] : list)
        if (n == name) return true;
    return false;
}
template <class Fn>
void SetFn(std::vector<std::pair<std::string, Fn>>& list, const std::string& name, Fn fn) {
    for (auto& [n, f] : list)
        if (n == name) {
            f = std::move(fn);
            return;
        }
    list.push_back({name, std::move(fn)});
}
}  // namespace

// One table holds a class's methods and members: a name is one or the other.
void ClassBuilderBase::CheckFree(const std::string& name, bool forMethod) const {
    const bool taken = forMethod
                           ? Has(getters_, name) || Has(setters_, name)
                           : std::any_of(methods_.begin(), methods_.end(), [&](auto& m) { return m.first == name; });
    if (taken) throw std::logic_error(info_->qualifiedName + ": a method and a member are both called " + name);
}

void ClassBuilderBase::AddMethod(const std::string& name, Overload o) {
    CheckFree(name, true);
    AddTo(methods_, name, std::move(o));
}
void ClassBuilderBase::AddStatic(const std::string& name, Overload o) { AddTo(statics_, name, std::move(o)); }
void ClassBuilderBase::AddConstructor(Overload o) { constructors_.push_back(std::move(o)); }
void ClassBuilderBase::AddGetter(const std::string& name, MemberFn get, std::string (*type)()) {
    CheckFree(name, false);
    SetFn(getters_, name, std::move(get));
    if (state_.recordsCatalogue()) memberTypes_[name] = type;
}
void ClassBuilderBase::AddSetter(const std::string& name, MemberFn set) {
    CheckFree(name, false);
    SetFn(setters_, name, std::move(set));
}
void ClassBuilderBase::AddStaticGetter(const std::string& name, HostFn get, std::string (*type)()) {
    SetFn(staticGetters_, name, std::move(get));
    if (state_.recordsCatalogue()) memberTypes_["static " + name] = type;
}
void ClassBuilderBase::AddStaticSetter(const std::string& name, HostFn set) {
    SetFn(staticSetters_, name, std::move(set));
}

ClassBuilderBase::~ClassBuilderBase() {
    Record();
    Publish();
}

namespace {
std::string Signature(const Overload& o, size_t skip) {
    std::string s = "(";
    const std::vector<std::string> params = o.params ? o.params() : std::vector<std::string>();
    for (size_t i = skip; i < params.size(); ++i) s += (i > skip ? ", " : "") + params[i];
    s += ")";
    if (const std::string result = o.result ? o.result() : ""; !result.empty()) s += " -> " + result;
    return s;
}
}  // namespace

void ClassBuilderBase::Record() {
    if (!state_.recordsCatalogue()) return;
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
    auto typeOf = [&](const std::string& key) { return memberTypes_.count(key) ? memberTypes_[key]() : ""; };
    for (auto& [n, f] : getters_) add(Has(setters_, n) ? "property" : "read-only", n, typeOf(n));
    for (auto& [n, f] : setters_)
        if (!Has(getters_, n)) add("write-only", n, "");
    for (auto& [n, f] : staticGetters_)
        add(Has(staticSetters_, n) ? "static property" : "static read-only", n, typeOf("static " + n));
}

void ClassBuilderBase::Publish() {
    lua_State* L = state_.L();
    StateCore* core = CoreAt(L);
    const std::string& qn = info_->qualifiedName;

    // Userdata metatable: the members of this class, then those of its bases it does not define. Made
    // at its full size, as luaL_newmetatable would make it otherwise (a table grows by rehashing).
    const std::string mtName = MetatableName(info_);
    if (luaL_getmetatable(L, mtName.c_str()) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_createtable(L, 0, 9);
        lua_pushstring(L, mtName.c_str());
        lua_setfield(L, -2, "__name");
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, mtName.c_str());
    }
    int mt = lua_gettop(L);
    lua_pushvalue(L, mt);
    SetRef(L, core->classMetatables, info_);
    lua_pushcfunction(L, HandleGc);
    lua_setfield(L, mt, "__gc");
    lua_pushcfunction(L, HandleEq);
    lua_setfield(L, mt, "__eq");
    lua_pushcfunction(L, HandleToString);
    lua_setfield(L, mt, "__tostring");

    lua_createtable(L, 0, static_cast<int>(methods_.size() + getters_.size() + setters_.size()));
    int members = lua_gettop(L);
    auto find = [](const std::vector<std::pair<std::string, MemberFn>>& list, const std::string& name) -> MemberFn {
        for (auto& [n, f] : list)
            if (n == name) return f;
        return nullptr;
    };
    for (auto& [name, get] : getters_) {
        PushMember(L, {info_, get, find(setters_, name)});
        lua_setfield(L, members, name.c_str());
    }
    for (auto& [name, set] : setters_) {
        if (find(getters_, name)) continue;
        PushMember(L, {info_, nullptr, set});
        lua_setfield(L, members, name.c_str());
    }
    for (auto& [name, overloads] : methods_) {
        PushOverloadSet(L, overloads, qn + ":" + name, 1);
        lua_setfield(L, members, name.c_str());
    }
    // Inherit from the bases' published members; a member this class only reads or only writes takes
    // the other half from its base.
    for (auto& base : info_->bases) {
        if (luaL_getmetatable(L, MetatableName(base.info).c_str()) != LUA_TTABLE) {
            lua_pop(L, 1);
            continue;
        }
        if (lua_getfield(L, -1, "__members") != LUA_TTABLE) {
            lua_pop(L, 2);
            continue;
        }
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            lua_pushvalue(L, -2);
            const int mine = lua_rawget(L, members);
            if (mine == LUA_TNIL) {
                lua_pop(L, 1);
                lua_pushvalue(L, -2);
                lua_insert(L, -2);
                lua_rawset(L, members);
                continue;
            }
            if (mine == LUA_TUSERDATA && lua_type(L, -2) == LUA_TUSERDATA) {
                const Member& own = *static_cast<Member*>(lua_touserdata(L, -1));
                const Member& inherited = *static_cast<Member*>(lua_touserdata(L, -2));
                if ((!own.get && inherited.get) || (!own.set && inherited.set)) {
                    // The inherited half runs on the object as the class that published it.
                    auto asBase = [&inherited](const MemberFn& fn) -> MemberFn {
                        if (!fn) return nullptr;
                        return [fn, base = inherited.owner](lua_State* L, void*) { return fn(L, SelfOf(L, base)); };
                    };
                    Member both{own.owner, own.get ? own.get : asBase(inherited.get),
                                own.set ? own.set : asBase(inherited.set)};
                    lua_pushvalue(L, -3);
                    PushMember(L, std::move(both));
                    lua_rawset(L, members);
                }
            }
            lua_pop(L, 2);
        }
        lua_pop(L, 2);
    }
    lua_pushvalue(L, members);
    lua_setfield(L, mt, "__members");
    lua_pushvalue(L, members);
    lua_pushcclosure(L, HandleIndex, 1);
    lua_setfield(L, mt, "__index");
    lua_pushvalue(L, members);
    lua_pushstring(L, (qn + " has no writable member").c_str());
    lua_pushcclosure(L, MemberNewIndex, 2);
    lua_setfield(L, mt, "__newindex");
    if (info_->value) {
        // Values held inside their userdata use the same metatable without its finalizer: Lua 5.3
        // keeps finalized objects a cycle longer and calls each finalizer on its own.
        lua_createtable(L, 0, 8);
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
        SetRef(L, core->valueMetatables, info_);
    }
    lua_settop(L, mt - 1);

    // Class table under Host: static methods as fields, static accessors and constructors through
    // its metatable.
    PushNamespaceTable(L, qn, static_cast<int>(statics_.size() + rawStatics_.size()));
    int cls = lua_gettop(L);
    for (auto& [name, overloads] : statics_) {
        PushOverloadSet(L, overloads, qn + "." + name, 1);
        lua_setfield(L, cls, name.c_str());
    }
    for (auto& [name, fn] : rawStatics_) {
        PushHostFunction(L, fn);
        lua_setfield(L, cls, name.c_str());
    }
    lua_createtable(L, 0, 3);
    int smt = lua_gettop(L);
    PushTableOfFunctions(L, staticGetters_);
    lua_pushstring(L, qn.c_str());
    lua_pushcclosure(L, StaticIndex, 2);
    lua_setfield(L, smt, "__index");
    PushTableOfFunctionObjects(L, staticSetters_);
    lua_pushstring(L, (qn + " has no writable static member").c_str());
    lua_pushcclosure(L, StaticNewIndex, 2);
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
    if (state.recordsCatalogue()) {
        CatalogueEntry& e = state.catalogue().Entry(qualifiedName);
        e.isEnum = true;
        for (auto& [name, v] : values) e.members.push_back({"value", name, std::to_string(v)});
    }
    lua_State* L = state.L();
    PushNamespaceTable(L, qualifiedName, static_cast<int>(values.size()));
    for (auto& [name, v] : values) {
        lua_pushinteger(L, v);
        lua_setfield(L, -2, name.c_str());
    }
    lua_pop(L, 1);
}

}  // namespace platform::lua
