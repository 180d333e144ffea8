// Everything the scripts can reach: the engine types and the host classes, published under Host.
#include "host/ScriptSurface.h"

#include "assets/AssetManagerBinding.h"
#include "camera/CameraManagerBinding.h"
#include "audio/AudioManagerBinding.h"
#include "bridges/BridgesBinding.h"
#include "host/CleanMemory.h"
#include "host/LuaManager.h"
#include "launcher/LaunchManagerBinding.h"
#include "net/NetManagerBinding.h"
#include "platform/lua/SceneComponentTypes.h"
#include "platform/ui/UiBinding.h"
#include "util/DataBaseManagerBinding.h"
#include "util/PoolManagerBinding.h"

void LuaManager::PublishScriptSurface(platform::lua::State& state) {
    BindEngineTypes(state);
    platform::lua::BindSceneComponentTypes(state);
    BindLuaManager(state);
    Larkmoor::BindLaunchManager(state);
    Net::BindNetManager(state);
    BindUtils(state, [] { Larkmoor::CleanMemory(); });
    BindBaseTypes(state);
    BindAssetManager(state);
    BindResources(state);
    BindCameraManager(state);
    BindAudioManager(state);
    platform::ui::BindUiTypes(state);
    BindPoolManager(state);
    BindDataBaseManager(state);
    BindADCOM(state);
    BindAdNativePlugins(state);
    BindNotificationCOM(state);
    BindGooglePlayGameServicePlugins(state);
}
