// A loader function as the Lua environment's custom module loader.
#include "host/LuaLoader.h"

LuaLoader::operator platform::lua::State::ModuleLoader() const {
    return [self = *this](std::string& path, std::string& bytes) {
        auto result = self.load(path);
        if (!result) return false;
        bytes = std::move(*result);
        return true;
    };
}
