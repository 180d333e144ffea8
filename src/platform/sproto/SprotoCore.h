// The built-in Lua module "sproto.core": the native half of the sproto codec that a script wrapper
// drives (schemas, types, encode and decode between tables and messages, zero packing).
#pragma once

#include <lua.hpp>

namespace platform::sproto {

// The module's opener, for package.preload["sproto.core"].
int OpenCore(lua_State* L);

// Most struct levels one message may nest (decoding and encoding alike): messages are network input
// and tables may contain themselves.
constexpr int kMaxDepth = 64;

}  // namespace platform::sproto
