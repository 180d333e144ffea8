// "sproto.core" from scripts: messages checked byte for byte against vectors worked out by hand from
// the format, round trips, forward compatibility, packing, the schema objects, and damaged input.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "MemoryBound.h"
#include "SprotoWireBuilder.h"
#include "platform/lua/LuaState.h"
#include "platform/lua/ScriptError.h"

using namespace wiretest;
namespace lua = platform::lua;

namespace {

// Type indexes of the test schema (types sorted by name).
enum { kDig, kDigCell, kFar, kFossil, kNamed, kNode, kP, kPair, kTree };

std::string TestSchema() {
    return Group(
        {
            TypeDef("Dig", {{"at", kStruct, kDigCell, 0},
                            {"trail", kStruct, kDigCell, 1, true},
                            {"byname", kStruct, kNamed, 2, true, 0},
                            {"tally", kStruct, kPair, 3, true, -1, true}}),
            TypeDef("Dig.Cell", {{"x", kInteger, -1, 0}, {"y", kInteger, -1, 1}}),
            TypeDef("Far", {{"a", kInteger, -1, 40000}}),
            TypeDef("Fossil", {{"id", kInteger, -1, 0},
                               {"depth", kInteger, -1, 2},
                               {"label", kString, -1, 3},
                               {"weight", kDouble, -1, 5},
                               {"cells", kInteger, -1, 6, true},
                               {"found", kBoolean, -1, 7, true},
                               {"ratio", kInteger, 100, 8},
                               {"big", kInteger, -1, 9},
                               {"blob", kString, 1, 10},
                               {"names", kString, -1, 11, true},
                               {"weights", kDouble, -1, 12, true}}),
            TypeDef("Named", {{"key", kString, -1, 0}, {"n", kInteger, -1, 1}}),
            TypeDef("Node", {{"next", kStruct, kNode, 0}, {"v", kInteger, -1, 1}}),
            TypeDef("P", {{"name", kString, -1, 0}, {"age", kInteger, -1, 1}, {"married", kBoolean, -1, 2}}),
            TypeDef("Pair", {{"k", kString, -1, 0}, {"v", kInteger, -1, 1}}),
            TypeDef("Tree", {{"kids", kStruct, kTree, 0, true}}),
        },
        {ProtocolDef("dig", 1, kDig, kDigCell), ProtocolDef("ping", 2, -1, -1, true), ProtocolDef("far", 7, kFar, -1)});
}

// Every test gets a new Lua state with the schema already loaded and the helper functions defined
// as globals, so a script that changes a global cannot affect the next test. Schemas saved in
// slots are the exception, since those live outside the state.
class SprotoCore : public ::testing::Test {
protected:
    void SetUp() override {
        lua_State* L = lua.L();
        std::string bin = TestSchema();
        lua_pushlstring(L, bin.data(), bin.size());
        lua_setglobal(L, "BIN");
        // unhex drops everything that is not a hex digit, so vectors may be spaced freely. The
        // extra parentheses around gsub cut its second result, the match count, which would
        // otherwise be passed on as an argument. err demands a failure and returns the error
        // value, so a call that wrongly succeeds fails the test.
        lua.DoString(R"(
            core = require "sproto.core"
            sp = core.newproto(BIN)
            function T(name) return core.querytype(sp, name) end
            function hex(s) return (s:gsub('.', function(c) return string.format('%02x', c:byte()) end)) end
            function unhex(h) h = h:gsub('[^%x]', '') return (h:gsub('%x%x', function(b) return string.char(tonumber(b, 16)) end)) end
            function enc(name, t) return hex(core.encode(T(name), t)) end
            function err(f, ...) local ok, e = pcall(f, ...) assert(not ok, 'expected an error') return e end
        )",
                     "setup");
    }

    // Runs a chunk and returns its result's string form.
    std::string Run(const std::string& code) {
        lua_State* L = lua.L();
        if (luaL_loadbuffer(L, code.data(), code.size(), "test") != LUA_OK) {
            // The message is copied before the pop, because Lua may free the string once it is off
            // the stack.
            std::string e = lua_tostring(L, -1);
            lua_pop(L, 1);
            throw std::runtime_error(e);
        }
        lua::ProtectedCall(L, 0, 1);
        // luaL_tolstring pushes the string above the result, hence the two values popped below.
        // With no length taken, the copy ends at the first zero byte, so scripts must return
        // binary data as hex.
        std::string out = luaL_tolstring(L, -1, nullptr);
        lua_pop(L, 2);
        return out;
    }

    lua::State lua;
};

// Other tests build their schemas and messages with this builder, so its output is pinned to
// literal bytes here. The leading 0400 is the slot count, and the odd slot 0100 skips (1 + 1) / 2
// = 1 tag.
TEST(SprotoWireBuilder, MatchesAHandWrittenFieldStruct) {
    // name 0 : string -> slots: name (data), buildin 2 -> (2+1)*2, skip tag 2, tag 0 -> 2; then "name".
    EXPECT_EQ(ToHex(Field({"name", kString, -1, 0})),
              "04000000060001000200"
              "040000006e616d65");
}

TEST_F(SprotoCore, WorkedExampleFromTheFormat) {
    // The header counts three slots. Slot 0 sends name to the data part, 0x1c = 28 is (13 + 1) * 2
    // for age, and 2 is (0 + 1) * 2 for false. An explicit false is therefore written, unlike an
    // absent field.
    EXPECT_EQ(Run("return enc('P', {name = 'Alice', age = 13, married = false})"),
              ToHex(FromHex("03 00 | 00 00 | 1C 00 | 02 00 | 05 00 00 00 | 41 6C 69 63 65")));
    // The second result is the number of bytes used: 2 for the count, 6 for the slots, 4 for the
    // length and 5 for the name make 17.
    EXPECT_EQ(Run("local t, n = core.decode(T'P', unhex'0300 0000 1c00 0200 05000000 416c696365') "
                  "return string.format('%s %d %s %d', t.name, t.age, tostring(t.married), n)"),
              "Alice 13 false 17");
}

TEST_F(SprotoCore, EncodesScalarsArraysAndGapsAsWorkedOutByHand) {
    struct Case {
        const char* name;
        const char* lua;
        const char* hex;
    };
    // A value v from 0 to 0x7ffe fits its slot as (v + 1) * 2; 0x7ffe gives 0xfffe, while 0x7fff
    // would need 17 bits and moves to the data part. An odd slot n skips (n + 1) / 2 tags, so 0x0b
    // leads from tag 0 to cells at tag 6, and 0x15 to names at tag 11. Integer arrays start with a
    // width byte, so {1, 2} takes 1 + 2 * 4 = 9 bytes. Ratio -0.5 is scaled to -50, which is
    // 0xffffffce.
    const Case cases[] = {
        // id 5 -> slot 0x0c; skip tag 1; depth -1 -> 4-byte entry; label; skip tags 4 and 5 (n = 3);
        // cells {1, 2} -> width 4; found; ratio 1.25 x 100 = 125 -> slot 252; big 2^32 -> 8 bytes.
        {"mixed",
         "enc('Fossil', {id = 5, depth = -1, label = 'ab', cells = {1, 2}, found = {true, false}, ratio = 1.25, big = "
         "2^32 // 1})",
         "0900 0c00 0100 0000 0000 0300 0000 0000 fc00 0000"
         "04000000 ffffffff"
         "02000000 6162"
         "09000000 04 01000000 02000000"
         "02000000 0100"
         "08000000 0000000001000000"},
        {"empty", "enc('Fossil', {})", "0000"},
        {"largest slot value", "enc('Fossil', {id = 0x7ffe})", "0100 fefF"},
        {"smallest data value", "enc('Fossil', {id = 0x7fff})", "0100 0000 04000000 ff7f0000"},
        {"int32 minimum", "enc('Fossil', {id = -2147483648})", "0100 0000 04000000 00000080"},
        {"below int32", "enc('Fossil', {id = -2147483649})", "0100 0000 08000000 ffffff7fffffffff"},
        {"integral float", "enc('Fossil', {id = 3.0})", "0100 0800"},
        {"double", "enc('Fossil', {weight = 1.5})", "0200 0900 0000 08000000 000000000000f83f"},
        {"negative fixed point", "enc('Fossil', {ratio = -0.5})", "0200 0f00 0000 04000000 ceffffff"},
        // one wide element makes every element 8 bytes
        {"wide integer array", "enc('Fossil', {cells = {1, -2^40 // 1}})",
         "0200 0b00 0000 11000000 08 0100000000000000 0000000000ffffff"},
        {"empty arrays", "enc('Fossil', {cells = {}, names = {}})", "0400 0b00 0000 0700 0000 00000000 00000000"},
        {"string array", "enc('Fossil', {names = {'a', 'bc'}})", "0200 1500 0000 0b000000 01000000 61 02000000 6263"},
        {"double array", "enc('Fossil', {weights = {0.5}})", "0200 1700 0000 09000000 08 000000000000e03f"},
        {"binary", "enc('Fossil', {blob = '\\0\\255'})", "0200 1300 0000 02000000 00ff"},
        // 40000 tags skipped: 32768 (n = 65535) then 7232 (n = 14463)
        {"far tag", "enc('Far', {a = 1})", "0300 ffff 7f38 0400"},
        // at {x=1,y=2}; trail {{x=3}}; byname keyed by 'key'; tally {z = 300} as {k = 'z', v = 300}
        {"structs, keyed array and map",
         "enc('Dig', {at = {x = 1, y = 2}, trail = {{x = 3}}, byname = {a = {key = 'a', n = 7}}, tally = {z = 300}})",
         "0400 0000 0000 0000 0000"
         "06000000 0200 0400 0600"
         "08000000 04000000 0100 0800"
         "0f000000 0b000000 0200 0000 1000 01000000 61"
         "0f000000 0b000000 0200 0000 5a02 01000000 7a"},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(std::string("return ") + c.lua), ToHex(FromHex(c.hex))) << c.name;
}

TEST_F(SprotoCore, DecodesWhatItEncodesIncludingNestedKeyedAndMapFields) {
    // In Lua ^ yields a float, so -2^40 // 1 enters as a whole float; it prints without ".0"
    // afterwards because decode returns an integer. The blob is checked by its length to show that
    // its zero byte does not cut it short. A field that came back nil would end the ipairs loop or
    // break the concat, so a loss cannot go unnoticed.
    EXPECT_EQ(Run(R"(
        local src = {id = 5, depth = -1, label = 'ab', weight = -2.25, cells = {1, -2^40 // 1}, found = {true, false},
                     ratio = 1.25, big = math.mininteger, blob = '\0\1', names = {'x', ''}, weights = {0.5, 1e300}}
        local t, n = core.decode(T'Fossil', core.encode(T'Fossil', src))
        local parts = {t.id, t.depth, t.label, t.weight, t.cells[1], t.cells[2], tostring(t.found[1]), tostring(t.found[2]),
                       t.ratio, t.big == math.mininteger, #t.blob, t.names[1], '[' .. t.names[2] .. ']', t.weights[2], #t.cells}
        for i, v in ipairs(parts) do parts[i] = tostring(v) end
        return table.concat(parts, ' ')
    )"),
              "5 -1 ab -2.25 1 -1099511627776 true false 1.25 true 2 x [] 1e+300 2");
    // Entries of byname and tally are read by key, so the result does not depend on the order in
    // which they travel. The second trail element sets only y, which covers a struct whose first
    // field is absent.
    EXPECT_EQ(Run(R"(
        local d = core.decode(T'Dig', core.encode(T'Dig', {at = {x = 1, y = 2}, trail = {{x = 3}, {y = 4}},
            byname = {a = {key = 'a', n = 7}, b = {key = 'b', n = 8}}, tally = {z = 300, w = 1}}))
        return table.concat({d.at.x, d.at.y, #d.trail, d.trail[1].x, d.trail[2].y, d.byname.a.n, d.byname.b.key,
                             d.tally.z, d.tally.w}, ' ')
    )"),
              "1 2 2 3 4 7 b 300 1");
    // Absent fields stay absent; an empty array comes back as an empty table.
    EXPECT_EQ(Run("local t = core.decode(T'Fossil', core.encode(T'Fossil', {cells = {}})) "
                  "return tostring(t.id) .. ' ' .. #t.cells .. ' ' .. tostring(t.names)"),
              "nil 0 nil");
}

// The 41 bytes are 2 for the count, 12 for six slots (three skips, three fields), 6 for label, 12
// for big and 9 for names. Node knows none of these tags, yet decode must step over their data to
// report the right size and leave 'trailing' alone. In the second message tag 1 carries three
// unknown bytes, and slot 0x0a at tag 2 still gives depth 10 / 2 - 1 = 4. The last message is 6
// bytes long and stands twice in the input, so the size argument has to stop the reader after the
// first copy.
TEST_F(SprotoCore, SkipsUnknownTagsAndReportsTheBytesItUsed) {
    // A newer sender's Fossil decoded by a reader that knows only P (tags 0..2 with other types
    // would clash, so use Node: it knows tags 0 and 1 only).
    EXPECT_EQ(Run(R"(
        local msg = core.encode(T'Fossil', {label = 'zz', names = {'q'}, big = 2^40 // 1})
        local t, n = core.decode(T'Node', msg .. 'trailing')
        return tostring(t.v) .. ' ' .. tostring(t.next) .. ' ' .. n .. ' ' .. #msg
    )"),
              "nil nil 41 41");
    // A field at a tag the reader knows comes through after unknown ones.
    EXPECT_EQ(Run("return core.decode(T'Fossil', unhex'0300 0200 0000 0a00 03000000 aabbcc').depth"), "4");
    // decode(st, data, size) reads only the first size bytes.
    EXPECT_EQ(Run("local m = core.encode(T'P', {age = 1}) return select(2, core.decode(T'P', m .. m, #m))"), "6");
}

// A raw run starts with ff and a byte holding its word count minus one, so one run covers at most
// 256 words. 300 full words thus need two runs with counts 255 and 43, which adds 4 bytes to the
// 2400.
TEST_F(SprotoCore, PacksAsWorkedOutByHand) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Each 8-byte word becomes a mask byte followed by its nonzero bytes, with bit 0 standing for
    // the first byte. The word 08 00 00 00 03 00 02 00 has bytes 0, 4 and 6 set, so the mask is 1
    // + 16 + 64 = 0x51. In the last case 0x80 marks only byte 7.
    const Case cases[] = {
        {"08 00 00 00 03 00 02 00  19 00 00 00 aa 01 00 00", "51 08 03 02 31 19 aa 01"},  // the format's example
        {"", ""},
        {"00", "00"},                                    // padded to one zero word
        {"01 02 03", "07 01 02 03"},                     // padded, three bytes kept
        {"0102030405060708", "ff 00 0102030405060708"},  // a full word opens a raw run
        // a full word, then one with a single zero (stays raw), then a sparse one (ends the run)
        {"0102030405060708 0100030405060708 0000000000000009", "ff 01 0102030405060708 0100030405060708 80 09"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run("return hex(core.pack(unhex'" + std::string(c.in) + "'))"), ToHex(FromHex(c.out))) << c.in;
    }
    EXPECT_EQ(Run("return hex(core.unpack(unhex'51 08 03 02 31 19 aa 01'))"),
              "0800000003000200190000"
              "00aa010000");
    // 300 full words: one run of 256 words, then a run of 44.
    EXPECT_EQ(
        Run("local s = string.rep('\\1', 2400) local p = core.pack(s) "
            "return #p .. ' ' .. p:byte(2) .. ' ' .. p:byte(2 + 2048 + 2) .. ' ' .. tostring(core.unpack(p) == s)"),
        "2404 255 43 true");
}

TEST_F(SprotoCore, PackRoundTripsAndStaysWithinItsWorstCase) {
    // The fixed seed makes every run use the same inputs, so a round number in a failure can be
    // reproduced.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        size_t n = rng() % 3000;
        std::string s(n, '\0');
        int density = static_cast<int>(rng() % 9);  // 0 = all zero .. 8 = no zeros
        // Each byte is nonzero with a chance of density / 8 and then lies in 1 to 255, so the
        // rounds range from empty masks to long raw runs.
        for (char& c : s) c = (static_cast<int>(rng() % 8) < density) ? char(1 + rng() % 255) : '\0';
        lua_pushlstring(lua.L(), s.data(), s.size());
        lua_setglobal(lua.L(), "S");
        // Packing works on whole words, so the length is rounded up: 13 bytes unpack to 16, and 0
        // stays 0.
        std::string padded = std::to_string((n + 7) / 8 * 8);
        // A word with a zero in it never grows, as its mask byte takes the place of the zero. Only
        // raw runs add bytes, 2 for each started block of 2048 bytes (256 words). The original
        // length is not stored, so the unpacked text may end in padding, which must be all zeros.
        ASSERT_EQ(Run("local p = core.pack(S) local u = core.unpack(p) "
                      "assert(#p <= #u + 2 * math.ceil(#u / 2048), 'pack grew too much') "
                      "return #u .. ' ' .. tostring(u:sub(1, #S) == S and u:sub(#S + 1):match('^%z*$') ~= nil)"),
                  padded + " true")
            << "round " << round;
    }
}

TEST_F(SprotoCore, RefusesDamagedPackedData) {
    // Each input promises more than it holds: ff lacks its count, ff 01 announces two words but
    // brings one, mask 03 announces two bytes but brings one, and ff 00 needs eight bytes but has
    // one.
    for (const char* hex : {"ff", "ff 01 0102030405060708", "03 01", "ff 00 01"}) {
        EXPECT_NE(Run(std::string("return err(core.unpack, unhex'") + hex + "')").find("sproto unpack:"),
                  std::string::npos)
            << hex;
    }
}

TEST_F(SprotoCore, EncodeErrorsNameTheTypeAndField) {
    struct Case {
        const char* lua;
        const char* message;
    };
    // 2^63 is one above the largest 64-bit integer, and 1e18 passes that limit only after scaling
    // by 100. A byname element must hold its own key field; the table key 'a' does not fill it in.
    // For tally the message names Pair.v, because the map's value is checked as a field of its
    // element type. The self-referencing Node would recurse without end if the depth limit did not
    // stop it.
    const Case cases[] = {
        {"core.encode(T'Fossil', {id = 'x'})", "Fossil.id: integer expected, got string"},
        {"core.encode(T'Fossil', {id = 1.5})", "Fossil.id: integer expected, got a number that is not a whole"},
        {"core.encode(T'Fossil', {id = 2^63})", "Fossil.id: integer expected"},
        {"core.encode(T'Fossil', {ratio = 1e18})", "Fossil.ratio: fixed-point value out of range"},
        {"core.encode(T'Fossil', {ratio = 0/0})", "Fossil.ratio: fixed-point value out of range"},
        {"core.encode(T'P', {married = 1})", "P.married: boolean expected, got number"},
        {"core.encode(T'P', {name = 12})", "P.name: string expected, got number"},
        {"core.encode(T'Fossil', {weight = '1'})", "Fossil.weight: number expected, got string"},
        {"core.encode(T'Fossil', {cells = 3})", "Fossil.cells: table expected, got number"},
        {"core.encode(T'Fossil', {cells = {1, nil, 3}})", "Fossil.cells: array has a hole"},
        {"core.encode(T'Fossil', {names = {1}})", "Fossil.names: string element expected, got number"},
        {"core.encode(T'Dig', {at = 5})", "Dig.at: table expected, got number"},
        {"core.encode(T'Dig', {trail = {7}})", "Dig.trail: table element expected, got number"},
        {"core.encode(T'Dig', {byname = {a = {n = 1}}})", "Dig.byname: an element has no value for the key field"},
        {"core.encode(T'Dig', {tally = {z = 'many'}})", "Pair.v: integer expected, got string"},
        {"local n = {} n.next = n core.encode(T'Node', n)", "Node: tables nest deeper than the codec allows"},
        {"core.encode(T'P', 'x')", "table expected"},
        {"core.encode(sp, {})", "sproto.type expected"},
    };
    for (const Case& c : cases) {
        // The statement is wrapped in a function so that err can call it and hand back the
        // message.
        std::string e = Run(std::string("return err(function() ") + c.lua + " end)");
        EXPECT_NE(e.find(c.message), std::string::npos) << c.lua << " -> " << e;
    }
    // An error leaves the codec usable.
    EXPECT_EQ(Run("return enc('P', {age = 1})"), "020001000400");
}

// However large the tables make it, one message stops at the encode limit: long strings, or a chain
// of 60 trees that each hold the next twice (2^60 nodes, nested less deep than the codec allows).
TEST_F(SprotoCore, OneEncodeProducesAtMostTheEncodeLimit) {
    testsupport::MemoryCeiling ceiling(256);
    for (const char* make : {
             "local names = {} for i = 1, 17 do names[i] = string.rep('x', 1 << 20) end "
             "return T'Fossil', {names = names}",
             "local t = {} for i = 1, 60 do t = {kids = {t, t}} end return T'Tree', t",
         }) {
        SCOPED_TRACE(make);
        EXPECT_NE(Run(std::string("local ty, v = (function() ") + make + " end)() return err(core.encode, ty, v)")
                      .find("sproto encode: the message is over the encode limit of 16 MiB"),
                  std::string::npos);
    }
    EXPECT_EQ(Run("return #core.encode(T'Fossil', {names = {string.rep('x', 15 << 20)}})"), "15728654");
}

// Finalizers that run while a map field is built (its elements are made as tables, which may start a
// collection step) and encode messages of their own leave the outer message as it would be without
// them.
TEST_F(SprotoCore, FinalizersThatEncodeDuringAnEncodeLeaveItWhole) {
    EXPECT_EQ(Run(R"(
        local tally = {}
        for i = 1, 3000 do tally['k' .. i] = i end
        local quiet = core.encode(T'Dig', {tally = tally})
        local during, encoding = 0, false
        collectgarbage('setpause', 100)
        collectgarbage('setstepmul', 1000)
        for i = 1, 2000 do
            setmetatable({}, {__gc = function()
                local inner = core.encode(T'Fossil', {names = {string.rep('f', i)}, id = i})
                assert(core.decode(T'Fossil', inner).id == i)
                if encoding then during = during + 1 end
            end})
        end
        encoding = true
        local busy = core.encode(T'Dig', {tally = tally})
        encoding = false
        collectgarbage()
        collectgarbage('setpause', 200)
        collectgarbage('setstepmul', 200)
        return tostring(busy == quiet) .. ' ' .. tostring(during > 0)
    )"),
              "true true");
}

TEST_F(SprotoCore, DecodeRefusesDamagedMessages) {
    struct Case {
        const char* type;
        const char* hex;
        const char* message;
    };
    // The rows go from the header through the slots to the contents of data entries. The length
    // ffffffff must be refused even though adding it to a position could overflow 32 bits. For
    // cells, a length of 4 leaves 3 bytes after the width byte, which is no multiple of 4. In the
    // byname row two skip slots lead to tag 2, and the 10-byte entry holds one 6-byte element with
    // only n set, so its key is missing. An error inside a nested struct names the inner type, as
    // with Dig.Cell.
    const Case cases[] = {
        {"P", "", "P: message too short for its header"},
        {"P", "03", "P: message too short for its header"},
        {"P", "0300 0000 1c00", "P: field slots run past the end"},
        {"P", "0100 0000 0500", "P: data entry length runs past the end"},
        {"P", "0100 0000 05000000 4142", "P: data entry runs past the end"},
        {"P", "0100 0000 ffffffff 41", "P: data entry runs past the end"},
        {"P", "0200 0100 0000 03000000 010203", "P.age: an integer must be 4 or 8 bytes"},
        {"P", "0300 0100 0100 0000 01000000 01", "P.married: a boolean must travel in its slot"},
        {"P", "0100 0400", "P.name: a string must travel as a data entry"},
        {"Fossil", "0200 0900 0000 07000000 0000000000f03f", "Fossil.weight: a double must be 8 bytes"},
        {"Fossil", "0200 0b00 0000 03000000 03 0102", "Fossil.cells: integer array elements must be 4 or 8"},
        {"Fossil", "0200 0b00 0000 04000000 04 010203", "Fossil.cells: integer array length is not a whole"},
        {"Fossil", "0200 1700 0000 05000000 04 01020304", "Fossil.weights: double array elements must be 8"},
        {"Fossil", "0200 1500 0000 05000000 05000000 61", "Fossil.names: element runs past the end"},
        {"Fossil", "0200 1500 0000 02000000 0500", "Fossil.names: element length runs past the end"},
        {"Dig", "0100 0000 01000000 00", "Dig.Cell: message too short"},
        {"Dig", "0300 0100 0100 0000 0a000000 06000000 0200 0100 1000",
         "Dig.byname: an element has no value for the key field"},
        {"Dig", "0400 0100 0100 0100 0000 0a000000 06000000 0200 0100 0400", "Dig.tally: a map element has no key"},
    };
    for (const Case& c : cases) {
        std::string e = Run(std::string("return err(core.decode, T'") + c.type + "', unhex'" + c.hex + "')");
        // The prefix and message are searched for as one string, so the type name must follow
        // "sproto decode: " directly.
        EXPECT_NE(e.find(std::string("sproto decode: ") + c.message), std::string::npos) << c.hex << " -> " << e;
    }
}

// A message states its slot count and the length of each data entry, so when the last part is a
// data entry, a cut at any point leaves one of those promises unmet. The loop tries all lengths
// from 0 to one below the full size.
TEST_F(SprotoCore, DecodeLimitsNestingAndRefusesEveryTruncation) {
    // 200 nested Node structs, built by hand: each level is one data slot holding the next level.
    std::string inner = Struct({{1, Int(1)}});
    // Each round puts 8 bytes in front: 2 for the count, 2 for the slot and 4 for the length.
    for (int i = 0; i < 200; ++i) inner = Struct({{0, Data(inner)}});
    lua_pushlstring(lua.L(), inner.data(), inner.size());
    lua_setglobal(lua.L(), "DEEP");
    EXPECT_NE(Run("return err(core.decode, T'Node', DEEP)").find("structs nest deeper than the codec allows"),
              std::string::npos);
    // Cutting 8 * 150 bytes removes the 150 outer levels and leaves a complete message with 50
    // links to follow. Lua strings start at index 1, hence the 1 +.
    EXPECT_EQ(Run("local t = core.decode(T'Node', DEEP:sub(1 + 8 * 150)) local d = 0 while t.next do t = t.next d = d "
                  "+ 1 end return d"),
              "50");
    // Every strict prefix of a message that ends in a data entry is refused.
    EXPECT_EQ(Run(R"(
        local m = core.encode(T'Dig', {at = {x = 1, y = 2}, trail = {{x = 3}}, byname = {a = {key = 'a', n = 7}}, tally = {z = 300}})
        local refused = 0
        for i = 0, #m - 1 do if not pcall(core.decode, T'Dig', m:sub(1, i)) then refused = refused + 1 end end
        return refused == #m
    )"),
              "true");
}

TEST_F(SprotoCore, SchemaObjectsProtocolsAndDefaults) {
    // Looking a protocol up by name returns its tag first; looking it up by tag, as below, returns
    // its name first.
    EXPECT_EQ(Run("local tag, req, resp, confirm = core.protocol(sp, 'dig') "
                  "return tag .. ' ' .. tostring(req) .. ' ' .. tostring(resp) .. ' ' .. tostring(confirm)"),
              "1 sproto type Dig sproto type Dig.Cell false");
    EXPECT_EQ(Run("local name, req, resp, confirm = core.protocol(sp, 2) "
                  "return name .. ' ' .. tostring(req) .. ' ' .. tostring(resp) .. ' ' .. tostring(confirm)"),
              "ping nil nil true");
    EXPECT_EQ(Run("local name, req, resp = core.protocol(sp, 7) return name .. ' ' .. tostring(req) .. ' ' .. "
                  "tostring(resp)"),
              "far sproto type Far nil");
    // An unknown protocol yields no values at all, not even nil, so both counts are 0 and join to
    // "00". An unknown type raises an error instead.
    EXPECT_EQ(Run("return select('#', core.protocol(sp, 'nope')) .. select('#', core.protocol(sp, 99))"), "00");
    EXPECT_NE(Run("return err(core.querytype, sp, 'Missing')").find("no type named 'Missing'"), std::string::npos);
    // Arrays get no default, so cells is passed through tostring; table.concat would raise an
    // error on nil.
    EXPECT_EQ(
        Run("local d = core.default(T'Fossil') "
            "return table.concat({d.id, d.label == '' and 'empty' or '?', d.weight, tostring(d.cells), d.big}, ' ')"),
        "0 empty 0.0 nil 0");
    // A struct field stays nil as well. Filling it in would never end for a type such as Node,
    // which contains itself.
    EXPECT_EQ(Run("local d = core.default(T'P') return tostring(d.married) .. tostring(core.default(T'Dig').at)"),
              "falsenil");
    // A type outlives its deleted schema; the schema object itself is then refused.
    EXPECT_EQ(
        Run("local sp2 = core.newproto(BIN) local st = core.querytype(sp2, 'P') core.deleteproto(sp2) collectgarbage() "
            "local e = err(core.querytype, sp2, 'P') return enc('P', {age = 2}) .. ' ' .. e"),
        "020001000600 sproto: the schema object was deleted");
}

TEST_F(SprotoCore, DumpListsTypesAndProtocolsThroughPrint) {
    // dumpproto writes through the global print, so replacing print for the call collects its
    // lines. It is put back before the result is built.
    std::string dump =
        Run("local lines = {} local old = print print = function(s) lines[#lines + 1] = s end "
            "core.dumpproto(sp) print = old return table.concat(lines, '\\n')");
    // The dump translates stored values back into schema text: key tag 0 appears as the field name
    // key, and scale 100 as 2 digits. The line break after "type Dig" keeps it from matching "type
    // Dig.Cell".
    for (const char* line :
         {"type Dig\n", "    byname 2 : *Named(key)\n", "    tally 3 : *Pair()\n", "    ratio 8 : integer(2)\n",
          "    blob 10 : binary\n", "protocol dig 1 request Dig response Dig.Cell",
          "protocol ping 2 request nil response nil confirm"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
}

TEST_F(SprotoCore, SavedSchemasAreSharedAcrossStatesAndThreads) {
    // The slot is shared by the whole process, which is what lets the states below load a schema
    // they never parsed.
    Run("core.saveproto(sp, 3) return ''");
    lua::State other;
    // The expected 9 bytes are 2 for the count, 2 for the slot, 4 for the length and 1 for 'x'.
    other.DoString(
        "core = require 'sproto.core' local sp = core.loadproto(3) "
        "assert(#core.encode(core.querytype(sp, 'P'), {name = 'x'}) == 9)",
        "other");
    std::string fromThread;
    // The thread creates its own Lua state and shares only the saved schema. It is joined at once,
    // so fromThread is written before it is read and the captured references stay valid.
    std::thread([&] {
        lua::State t;
        t.DoString(
            "local core = require 'sproto.core' local sp = core.loadproto(3) "
            "local m = core.encode(core.querytype(sp, 'Dig.Cell'), {x = 9}) "
            "result = core.decode(core.querytype(sp, 'Dig.Cell'), m).x",
            "thread");
        lua_getglobal(t.L(), "result");
        fromThread = std::to_string(lua_tointeger(t.L(), -1));
    }).join();
    EXPECT_EQ(fromThread, "9");
    // Slot 15 is in range but empty, while 16 is out of range. Since slots outlive a test, no
    // other test in this process may save to slot 15.
    EXPECT_NE(Run("return err(core.loadproto, 15)").find("no schema saved in slot 15"), std::string::npos);
    EXPECT_NE(Run("return err(core.saveproto, sp, 16)").find("schema slot must be 0 to 15"), std::string::npos);
}

TEST_F(SprotoCore, NewprotoRefusesDamagedOrInconsistentSchemas) {
    auto badTypeIndex = Group({TypeDef("A", {{"b", kStruct, 5, 0}})}, {});
    auto dupTag = Group({TypeDef("A", {{"b", kInteger, -1, 1}, {"c", kInteger, -1, 1}})}, {});
    auto dupName = Group({TypeDef("A", {{"b", kInteger, -1, 1}, {"b", kInteger, -1, 2}})}, {});
    auto missingKey =
        Group({TypeDef("A", {{"b", kStruct, 1, 0, true, 9}}), TypeDef("B", {{"k", kInteger, -1, 0}})}, {});
    auto badKeyType = Group({TypeDef("A", {{"b", kStruct, 1, 0, true, 0}}), TypeDef("B", {{"k", kDouble, -1, 0}})}, {});
    auto badMap =
        Group({TypeDef("A", {{"b", kStruct, 1, 0, true, -1, true}}), TypeDef("B", {{"k", kInteger, -1, 0}})}, {});
    auto badBuildin = Group({TypeDef("A", {{"b", 7, -1, 0}})}, {});
    auto badRequest = Group({TypeDef("A", {})}, {ProtocolDef("p", 1, 4, -1)});
    auto dupProtocol = Group({TypeDef("A", {})}, {ProtocolDef("p", 1, 0, -1), ProtocolDef("q", 1, 0, -1)});
    auto dupType = Group({TypeDef("A", {}), TypeDef("A", {{"b", kInteger, -1, 0}})}, {});
    auto dupProtocolName = Group({TypeDef("A", {})}, {ProtocolDef("p", 1, 0, -1), ProtocolDef("p", 2, 0, -1)});
    auto badScale = Group({TypeDef("A", {{"b", kInteger, 0, 0}})}, {});
    auto noName = Group({Struct({})}, {});
    const std::pair<std::string, const char*> cases[] = {
        {badTypeIndex, "field 'b' names no valid type"},
        {dupTag, "type 'A' has two fields with tag 1"},
        {dupName, "type 'A' has two fields named 'b'"},
        {missingKey, "field 'A.b' is keyed by a tag its element type does not have"},
        {badKeyType, "field 'A.b' is keyed by a field that is not an integer, string or boolean"},
        {badMap, "field 'A.b' is a map but not an array of a two-field type"},
        {badBuildin, "field 'b' has an unknown built-in type"},
        {badRequest, "protocol request names no valid type"},
        {dupProtocol, "protocol tag 1 is used twice"},
        {dupType, "type 'A' is defined twice"},
        {dupProtocolName, "protocol 'p' is defined twice"},
        {badScale, "fixed-point scale below 1"},
        {noName, "a type has no name"},
        {"\x01", "group: message too short"},
        {TestSchema().substr(0, 40), "runs past the end"},
    };
    for (const auto& [bin, message] : cases) {
        lua_pushlstring(lua.L(), bin.data(), bin.size());
        lua_setglobal(lua.L(), "BAD");
        std::string e = Run("return err(core.newproto, BAD)");
        EXPECT_NE(e.find(std::string("sproto newproto: binary schema: ")), std::string::npos) << e;
        EXPECT_NE(e.find(message), std::string::npos) << message << " -> " << e;
    }
}

}  // namespace
