// DataBaseManager as the scripts see it.
#include "util/DataBaseManagerBinding.h"
#include "platform/lua/Binding.h"
#include "util/DataBaseManager.h"

namespace lua = platform::lua;

// The instance getter locks a weak pointer, so scripts get an empty value once the component is
// gone; assigning it stores a weak reference and keeps nothing alive.
void BindDataBaseManager(lua::State& state) {
    lua::Bind<DataBaseManager>(state, "DataBaseManager")
        .Static("EncryptString", &DataBaseManager::EncryptString)
        .Static("DecryptString", &DataBaseManager::DecryptString)
        .StaticAccessor(
            "instance", [] { return DataBaseManager::instance.lock(); },
            [](std::shared_ptr<DataBaseManager> c) { DataBaseManager::instance = c; });
}
