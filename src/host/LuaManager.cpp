// Boot of the script runtime, the script bundles and the module loader.
#include "host/LuaManager.h"

#include <filesystem>
#include <stdexcept>

#include "assets/ScriptNames.h"
#include "config/CommonConfigs.h"
#include "host/LuaLoader.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/lua/Binding.h"

using platform::AssetBundle;
using platform::BundleManifest;
namespace lua = platform::lua;

const std::vector<std::string> LuaManager::kInitBundles = {
    "l_main",
    "l_global",
    "l_base_baseclass",
    "l_base_engine",
    "l_ui_uitoolkit",
    "l_ui_uimanager",
    "l_config_uiconfig",
    "l_ui_baseview",
    "l_net_netconfig",
    "l_loading_loadingpanel",
    "l_uigencode_loading_loadingrequire",
    "l_uigencode_loading_ui_changepackpop",
    "l_uigencode_loading_ui_loadingdian",
    "l_uigencode_loading_ui_loadingpanel",
    "l_uigencode_loading_ui_loadingpro",
    "l_preload_preload",
    "l_preload_tablex",
    "l_preload_inspect",
    "l_preload_stringx",
    "l_utils_utils",
    "l_config_config",
    "l_game_language_language",
    "l_gamedata_dbmanager",
    "l_gamedata_gamedata",
    "l_gamedata_gamedataitem",
    "l_sdk_adnativeplugins",
    "l_sdk_sdkapple",
    "l_sdk_sdkgoogleplay",
    "l_sdk_eventflag",
    "l_game_ad_adtype",
};
std::vector<std::string> LuaManager::initBundles = LuaManager::kInitBundles;

namespace {

// What the loader looked for when it found nothing, for the module-not-found message.
std::string lastMiss;

// The hooks belong to Env, so while Env exists their slots are valid.
void CallHook(const LuaManager::Hook& hook) {
    if (hook.valid() && LuaManager::Env) lua::CallRegistryFunction(LuaManager::Env->L(), hook.id());
}

// Fetches a script value: nil leaves it empty; anything else must be callable.
LuaManager::Hook FetchCallable(lua_State* L, const lua::LuaRef& from, const char* name) {
    from.Push(L);
    lua::ProtectedGetField(L, -1, name);
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return {};
    }
    if (!lua::IsCallable(L, -1)) {
        lua_pop(L, 1);
        throw std::runtime_error(std::string("\"") + name + "\" is not a function");
    }
    return lua::LuaRef::FromTop(lua::Registry::CoreOf(L), L);
}

lua::LuaRef GlobalTable(lua_State* L) {
    lua_pushglobaltable(L);
    return lua::LuaRef::FromTop(lua::Registry::CoreOf(L), L);
}

}  // namespace

std::string LuaManager::ScriptFilePath(const std::string& fileName) {
    std::string writable = platform::Application::persistentDataPath + "/Script/" + fileName;
    std::error_code ec;
    if (std::filesystem::exists(writable, ec)) return writable;
    return platform::Application::streamingAssetsPath + "/Script/" + fileName;
}

BundleManifest LuaManager::LoadManifest(bool packagedOnly) {
    std::string path =
        packagedOnly ? platform::Application::streamingAssetsPath + "/Script/Script" : ScriptFilePath("Script");
    try {
        return BundleManifest::LoadFile(path);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("no script manifest bundle \"Script\": ") + e.what());
    }
}

int LuaManager::GetOffset(const BundleManifest& manifest, const std::string& assetBundleName) {
    return manifest.GetOffset(assetBundleName, CommonConfigs::isABEncrypt);
}

namespace {
// A script bundle that does not load is left out; the module it holds is then reported missing. One
// warning says so whatever the Log switches: an update whose scripts never run must not look applied.
platform::AssetBundlePtr LoadScriptBundle(const std::string& file, const std::string& path, int offset) {
    std::string error;
    auto bundle = AssetBundle::LoadFromFile(path, static_cast<uint64_t>(offset), &error);
    if (bundle) return bundle;
    std::string why = "script bundle " + file + " skipped: " + error;
    const bool downloaded = path.rfind(platform::Application::persistentDataPath + "/", 0) == 0;
    if (downloaded && CommonConfigs::isUseLocal && CommonConfigs::isABEncrypt && offset > 0)
        why +=
            " (in local mode a downloaded script bundle is read at the offset of the packaged manifest's hash: "
            "pack updates with --ab-encrypt off)";
    platform::EngineLog::Warning(why);
    return bundle;
}
}  // namespace

void LuaManager::InitLuaBundles() {
    if (CommonConfigs::isUseLocal) {
        UpdateLuaBundles();
        return;
    }
    zipMap.clear();
    BundleManifest manifest = LoadManifest(false);
    for (const std::string& name : initBundles) {
        std::string file = name + ".sc";
        if (auto bundle = LoadScriptBundle(file, ScriptFilePath(file), GetOffset(manifest, file)))
            zipMap[name] = std::move(bundle);
    }
}

void LuaManager::UpdateLuaBundles() {
    for (auto& [name, bundle] : zipMap) bundle->Unload(true);
    zipMap.clear();
    BundleManifest manifest = LoadManifest(CommonConfigs::isUseLocal);
    for (const std::string& file : manifest.GetAllAssetBundles()) {
        if (auto bundle = LoadScriptBundle(file, ScriptFilePath(file), GetOffset(manifest, file)))
            zipMap[file.size() > 3 ? file.substr(0, file.size() - 3) : file] = std::move(bundle);
    }
}

std::string LuaManager::BundleKeyFor(const std::string& modulePath) { return ScriptBundleName(modulePath); }

void LuaManager::BundleKeyInto(std::string& key, std::string_view p) { ScriptBundleNameInto(key, p); }

std::string LuaManager::AssetNameFor(std::string_view p) { return ScriptAssetName(p); }

std::optional<std::string> LuaManager::CustomLoader(std::string& filePath, std::string* sourcePath) {
    // The key buffer is reused across calls, so a require allocates nothing for the name.
    static thread_local std::string key = [] {
        std::string s;
        s.reserve(256);
        return s;
    }();
    BundleKeyInto(key, filePath);
    std::string assetName = AssetNameFor(filePath);
    auto it = zipMap.find(key);
    if (it == zipMap.end()) {
        lastMiss = "no script bundle '" + key + "' loaded (looking for '" + assetName + "')";
        return std::nullopt;
    }
    auto bytes = it->second->ReadEntry(assetName);
    if (!bytes) {
        lastMiss = "no asset '" + assetName + "' in script bundle '" + key + "'";
        return std::nullopt;
    }
    if (sourcePath) *sourcePath = it->second->EntrySource(assetName);
    filePath = assetName;
    return bytes;
}

void LuaManager::Initialize() {
    // One environment per process: a second call, also one made by the scripts while the first is
    // still running or after it failed, does nothing.
    if (isInitialzed || envCreated_) return;
    envCreated_ = true;
    Env = std::make_unique<lua::State>();
    Env->WarnOnMissingMembers(developmentMode_);
    lua_State* L = Env->L();
    Env->RecordCatalogue(false);  // the game prints no script reference (`larkmoor docs` does)
    PublishScriptSurface(*Env);

    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushglobaltable(L);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    scriptEnv = lua::LuaRef::FromTop(Env->core(), L);

    InitLuaBundles();

    LuaLoader loader(&LuaManager::CustomLoader);
    Env->AddLoader([loader](std::string& path, std::string& bytes, std::string& chunkName) {
        if (auto found = loader.load(path, &chunkName)) {
            bytes = std::move(*found);
            return true;
        }
        bytes = lastMiss;
        return false;
    });

    // Modules come from the script bundles only: no source or native library from the file system.
    lua_getglobal(L, "package");
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "path");
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "cpath");
    lua_pop(L, 1);

    PublishGlobals(*Env);

    Env->DoString("require 'main'", "main", &scriptEnv);

    luaUpdate = FetchCallable(L, scriptEnv, "MainUpdate");
    luaPause = FetchCallable(L, scriptEnv, "MainPause");
    luaSaveData = FetchCallable(L, scriptEnv, "MainSaveData");
    luaQuit = FetchCallable(L, scriptEnv, "MainQuit");
    luaClick = FetchCallable(L, scriptEnv, "MainClick");

    // Fetched before Main() runs, judged after it.
    lua::LuaRef getContainer;
    std::string getContainerError;
    try {
        getContainer = FetchCallable(L, GlobalTable(L), "GetContainer");
    } catch (const std::exception& e) {
        getContainerError = e.what();
    }

    Env->DoString("Main()", "main", &scriptEnv);

    if (!getContainerError.empty()) throw std::runtime_error(getContainerError);
    if (!getContainer.valid()) throw std::runtime_error("the scripts define no global \"GetContainer\"");
    Container = lua::CallFunction<platform::GameObjectPtr>(getContainer);
    isInitialzed = true;
}

void LuaManager::Update() {
    if (!Env) return;
    Env->Tick();
    CallHook(luaUpdate);
}

void LuaManager::OnPause(bool pauseStatus) {
    if (luaPause.valid() && Env) lua::CallFunction(luaPause, pauseStatus);
}

void LuaManager::SaveData() { CallHook(luaSaveData); }
void LuaManager::Quit() { CallHook(luaQuit); }
void LuaManager::Click() { CallHook(luaClick); }

void LuaManager::Release() {
    // A script may call this from inside the environment: the state is closed once no script code
    // runs (CloseReleased), while Env reads as empty at once. Bundles keep no reference into it.
    if (Env) released_.push_back(std::move(Env));
}

void LuaManager::CloseReleased() { released_.clear(); }

void LuaManager::Shutdown() {
    Release();
    CloseReleased();
}

void LuaManager::Teardown() {
    luaUpdate = luaPause = luaSaveData = luaQuit = luaClick = {};
    scriptEnv = {};
    Container.reset();
    for (auto& [name, bundle] : zipMap) bundle->Unload(true);
    zipMap.clear();
    initBundles = kInitBundles;
    Shutdown();
    isInitialzed = false;
    envCreated_ = false;
}
