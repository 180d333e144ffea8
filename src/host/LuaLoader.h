// Adapter from a loader function to the Lua environment's custom-loader type.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/lua/LuaState.h"

class LuaLoader {
public:
    // Returns the module's bytes (renaming the path to the asset name), or nothing.
    using CustomLoader = std::function<std::optional<std::string>(std::string& filePath)>;

    explicit LuaLoader(CustomLoader loader) : userLoader(std::move(loader)) {}

    std::optional<std::string> load(std::string& filePath) const { return userLoader(filePath); }

    // The environment's loader type, bound to load.
    operator platform::lua::State::ModuleLoader() const;

    CustomLoader userLoader;
};
