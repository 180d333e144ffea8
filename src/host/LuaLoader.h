// Adapter from a loader function to the Lua environment's custom-loader type.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/lua/LuaState.h"

class LuaLoader {
public:
    // Returns the module's bytes (renaming the path to the asset name), or nothing; `sourcePath`,
    // when given, receives the source file the module was packed from (the chunk's name).
    using CustomLoader = std::function<std::optional<std::string>(std::string& filePath, std::string* sourcePath)>;

    explicit LuaLoader(CustomLoader loader) : userLoader(std::move(loader)) {}

    std::optional<std::string> load(std::string& filePath, std::string* sourcePath = nullptr) const {
        return userLoader(filePath, sourcePath);
    }

    // The environment's loader type, bound to load.
    operator platform::lua::State::ModuleLoader() const;

    CustomLoader userLoader;
};
