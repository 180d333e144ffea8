#include "host/GameScene.h"

#include "assets/AssetManager.h"
#include "audio/AudioManager.h"
#include "bridges/ADCOM_Base.h"
#include "bridges/AdNativePlugins.h"
#include "bridges/GooglePlayGameServicePlugins.h"
#include "bridges/NotificationCOM.h"
#include "host/Main.h"
#include "launcher/LaunchManager.h"
#include "util/DataBaseManager.h"

namespace Larkmoor {

platform::GameObjectPtr BuildGameScene(platform::Engine&) {
    // The asset facade, ahead of the entry in scene order so that it has registered itself before
    // the scripts' Main runs; the scripts choose its mode and cache times with initMode.
    platform::GameObject::Create("AssetManager")->AddComponent<AssetManager>();
    // The audio manager, also ahead of the entry; it finds its listener object when it starts.
    platform::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
    auto entry = platform::GameObject::Create("Main");
    // The phone's service bridges and the cipher sit on the entry object ahead of Main, so that they
    // have started (and subscribed their SDKs) before the scripts' Main runs. Scripts reach them with
    // HostEntry.gameObject:GetComponent("ADCOMTradplus") and the like.
    entry->AddComponent<DataBaseManager>();
    entry->AddComponent<ADCOMTradplus>();
    entry->AddComponent<AdNativePlugins>();
    entry->AddComponent<NotificationCOM>();
    entry->AddComponent<GooglePlayGameServicePlugins>();
    entry->AddComponent<Main>();
    // The launcher publishes itself as LaunchManager.instance for the scripts.
    entry->AddComponent<LaunchManager>();
    return entry;
}

}  // namespace Larkmoor
