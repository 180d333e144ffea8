// The built-in Lua module "sproto.core": the native half of the sproto codec that a script wrapper
// drives (schemas, types, encode and decode between tables and messages, zero packing).
#pragma once

#include <lua.hpp>

#include <cstddef>

namespace platform::sproto {

// The module's opener, for package.preload["sproto.core"].
int OpenCore(lua_State* L);

// Most struct levels one message may nest (decoding and encoding alike): messages are network input
// and tables may contain themselves.
constexpr int kMaxDepth = 64;

// Most bytes one encode may produce: a few tables that hold each other many times over would
// otherwise make a message of any size.
constexpr size_t kMaxEncodedBytes = size_t{16} << 20;

}  // namespace platform::sproto
