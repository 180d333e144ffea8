// The script host: the single Lua environment, the private table the entry chunks run in, the loaded
// script bundles and the hooks through which frame, pause, save, quit and click reach the scripts.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/BundleManifest.h"
#include "platform/engine/GameObject.h"
#include "platform/lua/LuaRef.h"
#include "platform/lua/LuaState.h"

class LuaManager {
public:
    // The script's global "GetContainer": no arguments, returns a scene object.
    using GetContainer = std::function<platform::GameObjectPtr()>;
    using Hook = platform::lua::LuaRef;

    static inline std::unique_ptr<platform::lua::State> Env;
    static inline bool isInitialzed = false;
    static inline platform::lua::LuaRef scriptEnv;
    static inline Hook luaUpdate, luaPause, luaSaveData, luaQuit, luaClick;
    static inline platform::GameObjectRef Container;
    static inline std::map<std::string, std::shared_ptr<platform::AssetBundle>> zipMap;
    static std::vector<std::string> initBundles;
    // The list initBundles starts with.
    static const std::vector<std::string> kInitBundles;

    static void Initialize();
    static void InitLuaBundles();
    static void UpdateLuaBundles();
    static void Update();
    static void OnPause(bool pauseStatus);
    static void SaveData();
    static void Quit();
    static void Click();
    static void Release();
    // Closes environments released meanwhile; called where no script code can be running (the
    // entry component's frame, the end of a run).
    static void CloseReleased();
    // Release and close, at the end of a run, while the engine and the binding still exist.
    static void Shutdown();

    // The byte offset of a bundle's data in its file, by the bundle offset rule and this manifest.
    static int GetOffset(const platform::BundleManifest& manifest, const std::string& assetBundleName);

    // The module loader: module path in, module bytes out (the path becomes the asset name). The
    // source file the packer recorded ("game/rules.lua") goes to `sourcePath` when asked for: it
    // names the chunk in messages and tracebacks, so errors point at the file the author wrote.
    static std::optional<std::string> CustomLoader(std::string& filePath, std::string* sourcePath = nullptr);

    // The bundle key a module path is looked up under (l_<dirs>_<name>, lower-cased).
    static std::string BundleKeyFor(const std::string& modulePath);
    static void BundleKeyInto(std::string& key, std::string_view modulePath);
    // The text asset that holds a module: its last path segment, case kept, followed by ".bytes".
    static std::string AssetNameFor(std::string_view modulePath);

    // Publishes the host classes to an environment; the host does it for Env, tests for their own.
    static void PublishScriptSurface(platform::lua::State& state);
    // The two globals of the boot: ANDROID_BUILD (true) and HostEntry, the entry component.
    static void PublishGlobals(platform::lua::State& state);

    // Development runs (--scripts): a read of a member that a host class lacks logs a warning.
    static inline bool developmentMode_ = false;

    // Ends the environment and forgets everything of it: back to the state before the first
    // Initialize, the initial list of bundles included, so that a fresh environment can boot in the
    // same process (a development run's reload; tests).
    static void Teardown();

private:
    static inline bool envCreated_ = false;
    static inline std::vector<std::unique_ptr<platform::lua::State>> released_;
    static std::string ScriptFilePath(const std::string& fileName);
    static platform::BundleManifest LoadManifest(bool packagedOnly);
};
