#include "host/GameScene.h"

#include "host/Main.h"

namespace Larkmoor {

platform::GameObjectPtr BuildGameScene(platform::Engine&) {
    auto entry = platform::GameObject::Create("Main");
    entry->AddComponent<Main>();
    return entry;
}

}  // namespace Larkmoor
