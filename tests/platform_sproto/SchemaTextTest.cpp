// The schema language: what it compiles to (against binary schemas built by hand), name lookup,
// errors with file, line and column, and `larkmoor sproto compile`.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "SprotoGameSample.h"
#include "SprotoWireBuilder.h"
#include "platform/lua/LuaState.h"
#include "platform/sproto/SchemaText.h"

using namespace wiretest;
namespace sp = platform::sproto;

namespace {

// Each field row holds name, built-in type, extra value, tag, array flag, key tag and map flag.
// The extra value depends on the type: 100 (10^2) for integer(2), 1 for binary, which is otherwise
// a string, and the type index for a struct, so layers holds 3. byDepth has key tag 0 because
// depth is tag 0 in Layer. Uppercase sorts before lowercase, which puts dig.response last.
TEST(SchemaText, CompilesToTheBinarySchemaWorkedOutByHand) {
    // Types sorted by name: Bag 0, Kv 1, Site 2, Site.Layer 3, dig.response 4; protocols by tag.
    std::string expected = Group(
        {
            TypeDef("Bag", {{"items", kStruct, 1, 0, true, 0, true}}),
            TypeDef("Kv", {{"k", kString, -1, 0}, {"v", kInteger, -1, 1}}),
            TypeDef("Site", {{"name", kString, -1, 0},
                             {"layers", kStruct, 3, 2, true},
                             {"ratio", kInteger, 100, 3},
                             {"blob", kString, 1, 4},
                             {"weight", kDouble, -1, 5},
                             {"byDepth", kStruct, 3, 6, true, 0},
                             {"open", kBoolean, -1, 7}}),
            TypeDef("Site.Layer", {{"depth", kInteger, -1, 0}, {"rock", kString, -1, 1}}),
            TypeDef("dig.response", {{"ok", kBoolean, -1, 0}}),
        },
        {ProtocolDef("ping", 1, -1, -1, true), ProtocolDef("dig", 3, 2, 4)});
    EXPECT_EQ(ToHex(sp::CompileSchemaText(kSiteSchema, "site.sproto")->Write()), ToHex(expected));
}

TEST(SchemaText, CompiledSchemasDriveTheCodec) {
    std::string bin = sp::CompileSchemaText(kSiteSchema, "site.sproto")->Write();
    platform::lua::State lua;
    // The length is passed because the schema contains zero bytes, which would end a C string
    // early.
    lua_pushlstring(lua.L(), bin.data(), bin.size());
    lua_setglobal(lua.L(), "BIN");
    // ratio 0.25 travels as 25 and is divided by 100 on the way back, and byDepth is rebuilt under
    // the key 5 from its element's depth. Bag turns a = 1 into a Kv with k = 'a' and v = 1, then
    // back into a plain table entry.
    lua.DoString(R"(
        local core = require "sproto.core"
        local sp = core.newproto(BIN)
        local tag, req, resp = core.protocol(sp, "dig")
        local site = {name = "cliff", layers = {{depth = 1, rock = "chalk"}}, byDepth = {[5] = {depth = 5, rock = "clay"}},
                      ratio = 0.25, open = true}
        local t = core.decode(req, core.encode(req, site))
        assert(tag == 3 and t.name == "cliff" and t.layers[1].rock == "chalk" and t.byDepth[5].rock == "clay" and t.ratio == 0.25)
        local bag = core.decode(core.querytype(sp, "Bag"), core.encode(core.querytype(sp, "Bag"), {items = {a = 1, b = 2}}))
        assert(bag.items.a == 1 and bag.items.b == 2)
        assert(core.decode(resp, core.encode(resp, {ok = true})).ok == true)
    )",
                 "compiled");
}

TEST(SchemaText, LooksTypeNamesUpFromTheInnermostScope) {
    auto s = sp::CompileSchemaText(R"(
        .X { v 0 : integer }
        .A {
            .X { w 0 : string }
            .B { .C { x 0 : X  a 1 : A  top 2 : B } }
            x 0 : X
            c 1 : B.C
        }
        .Z { ax 0 : A.X  x 1 : X }
    )",
                                   "scope.sproto");
    // The type must exist, since the result of FindType is dereferenced at once. A missing field
    // gives "?", which matches no expected name and so fails the comparison.
    auto typeOf = [&](const char* type, const char* field) {
        for (const sp::Field& f : s->FindType(type)->fields)
            if (f.name == field) return s->types[static_cast<size_t>(f.typeIndex)].name;
        return std::string("?");
    };
    EXPECT_EQ(typeOf("A", "x"), "A.X");
    EXPECT_EQ(typeOf("A", "c"), "A.B.C");
    // The search goes outward from A.B.C to A.B and then A, where it finds A.X and stops, so the
    // top-level X stays hidden.
    EXPECT_EQ(typeOf("A.B.C", "x"), "A.X");
    EXPECT_EQ(typeOf("A.B.C", "a"), "A");
    EXPECT_EQ(typeOf("A.B.C", "top"), "A.B");
    EXPECT_EQ(typeOf("Z", "ax"), "A.X");
    EXPECT_EQ(typeOf("Z", "x"), "X");
}

TEST(SchemaText, ErrorsNameFileLineAndColumn) {
    // Lines and columns count from 1 and point at the token at fault: in the first case the second
    // line starts with two spaces and "y 0", so the repeated tag is in column 5. The end of the
    // file is reported one column past the last character, as in 1:20 for a text of 19 characters.
    const std::pair<const char*, const char*> cases[] = {
        {".A { x 0 : integer\n  y 0 : string }", "f.sproto:2:5: tag 0 is used twice in type 'A'"},
        {".A { x 0 : integer\n  x 1 : string }", "f.sproto:2:3: field 'x' is defined twice in type 'A'"},
        {".A { x 0 : Nope }", "f.sproto:1:12: unknown type 'Nope' in field 'A.x'"},
        {".A { x 0 : integer(20) }", "f.sproto:1:20: the precision of integer must be 1 to 18 decimal digits"},
        {".A { x 0 : string(2) }", "f.sproto:1:19: only integer takes a precision, not string"},
        {".A { x 0 : *A(q) }", "f.sproto:1:15: type 'A' has no field 'q' to key by"},
        {".A { x 0 : A() }", "f.sproto:1:13: a key needs an array"},
        {".A { x 0 : *A() }", "f.sproto:1:14: a map '*A()' needs a type of exactly two fields; 'A' has 1"},
        {".A { x 0 : *B(w) }\n.B { w 0 : double }",
         "f.sproto:1:15: key field 'B.w' must be an integer, string or boolean"},
        {".A {}\n.A {}", "f.sproto:2:2: type 'A' is defined twice"},
        {".integer { }", "f.sproto:1:2: type 'integer' takes the name of a built-in type"},
        {"p 1 { request X }", "f.sproto:1:15: unknown type 'X' in protocol 'p'"},
        {"p 1 {}\nq 1 {}", "f.sproto:2:3: protocol tag 1 is already used by 'p'"},
        {"p 1 {}\np 2 {}", "f.sproto:2:1: protocol 'p' is defined twice"},
        {"p 1 { reply A }", "f.sproto:1:7: expected 'request' or 'response', found 'reply'"},
        {"p 1 { request nil request nil }", "f.sproto:1:19: protocol 'p' has two requests"},
        {".A { x : integer }", "f.sproto:1:8: expected the field's tag, found ':'"},
        {".A { x 0 : integer ", "f.sproto:1:20: expected a field or a nested type, found the end of the file"},
        {".A { x 99999999999 : integer }", "f.sproto:1:8: tag 99999999999 is out of range"},
        {".A { x 0x1 : integer }", "f.sproto:1:8: malformed number"},
        {"\n  $", "f.sproto:2:3: unexpected character '$'"},
        {".A.B { }", "f.sproto:1:2: type name 'A.B' may not contain '.'"},
        {"{", "f.sproto:1:1: expected a type"},
    };
    for (const auto& [text, message] : cases) {
        try {
            sp::CompileSchemaText(text, "f.sproto");
            ADD_FAILURE() << "compiled: " << text;
        } catch (const sp::SchemaError& e) {
            // The message is searched for, not compared whole, so text around it does not matter.
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << text << "\n -> " << e.what();
        }
    }
    std::string deep;
    // None of the 100 types is closed, so this text cannot compile; any SchemaError satisfies the
    // check.
    for (int i = 0; i < 100; ++i) deep += ".T" + std::to_string(i) + " { ";
    EXPECT_THROW(sp::CompileSchemaText(deep, "deep.sproto"), sp::SchemaError);
}

}  // namespace
