// A loader function as the Lua environment's custom module loader.
#include "host/LuaLoader.h"

LuaLoader::operator platform::lua::State::ModuleLoader() const {
    return [self = *this](std::string& path, std::string& bytes, std::string& chunkName) {
        auto result = self.load(path, &chunkName);
        if (!result) return false;
        bytes = std::move(*result);
        return true;
    };
}
