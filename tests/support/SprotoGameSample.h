// The sample schemas the sproto tests speak: one that uses every form of the schema language, the game
// protocol with a Lua handler script for it, and the framing helpers (packing, the `package` header)
// built on the test-side wire writer.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "SprotoWireBuilder.h"
#include "platform/sproto/Wire.h"

namespace wiretest {

// A dig site: every form of the schema language (nested types, lists, keyed lists, fixed-point
// integers, binary, doubles, booleans, a protocol without answer, comments).
inline const char* kSiteSchema = R"(# a dig site
.Site {
    name 0 : string
    .Layer { depth 0 : integer  rock 1 : string }
    layers 2 : *Layer
    ratio 3 : integer(2)
    blob 4 : binary
    weight 5 : double
    byDepth 6 : *Layer(depth)   # keyed by depth
    open 7 : boolean
}
.Kv { v 1 : integer  k 0 : string }
.Bag { items 0 : *Kv() }
dig 3 { request Site  response { ok 0 : boolean } }
ping 1 { response nil }
)";

inline const char* kGameSchema = R"(
    .package { type 0 : integer  session 1 : integer }
    .Cell { x 0 : integer  y 1 : integer }
    dig 1 { request { at 0 : Cell }  response { ok 0 : boolean  score 1 : integer } }
    tick 2 { request { n 0 : integer } }
    ping 3 { response nil }
    boom 4 { request Cell  response Cell }
    lonely 5 {}
)";

inline const char* kGameHandlers = R"(
    local handlers, ticks = {}, 0
    function handlers.dig(req, session) return { ok = true, score = req.at.x * 10 + (req.at.y or 0) + ticks } end
    function handlers.tick(req) ticks = ticks + req.n end
    function handlers.ping() end
    function handlers.boom(req) error("no digging at " .. req.x) end
    return handlers
)";

inline std::string Packed(const std::string& plain) {
    std::string out;
    platform::sproto::Pack(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), out);
    return out;
}

inline std::string Unpacked(const std::string& packed) {
    std::string out;
    if (const char* err = platform::sproto::Unpack(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), out))
        throw std::runtime_error(err);
    return out;
}

// A plain message padded to whole words, as an unpacked reply comes back.
inline std::string Words(std::string plain) {
    plain.resize((plain.size() + 7) / 8 * 8, '\0');
    return plain;
}

// The `package` header; a negative type or session is left out.
inline std::string Header(int64_t type, int64_t session) {
    std::vector<std::pair<uint32_t, Value>> f;
    if (type >= 0) f.push_back({0, Int(type)});
    if (session >= 0) f.push_back({1, Int(session)});
    return Struct(f);
}

}  // namespace wiretest
