#include "host/GameScene.h"

#include "host/Main.h"
#include "launcher/LaunchManager.h"

namespace Larkmoor {

platform::GameObjectPtr BuildGameScene(platform::Engine&) {
    auto entry = platform::GameObject::Create("Main");
    entry->AddComponent<Main>();
    // The launcher publishes itself as LaunchManager.instance for the scripts.
    entry->AddComponent<LaunchManager>();
    return entry;
}

}  // namespace Larkmoor
