// The log switches and the base-library types from scripts: date-time, memory stream, list of 32-bit
// integers, XML document and reader.
#include "util/BaseTypesBinding.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/engine/EngineLog.h"
#include "platform/lua/LuaState.h"
#include "util/Log.h"

namespace {

// Every test gets its own Lua state, so script globals do not pass from one to the next. The log
// switches are static C++ data and do persist, so a test that turns them on must turn them off
// again.
class BaseTypes : public ::testing::Test {
protected:
    void SetUp() override { BindBaseTypes(lua); }
    std::string Eval(const std::string& expr) { return testsupport::EvalLua(lua, expr); }
    std::string Error(const std::string& code) { return testsupport::LuaError(lua, code); }
    platform::lua::State lua;
};

TEST_F(BaseTypes, ScriptsTurnTheLogSwitchesOnAndOff) {
    std::vector<std::string> lines;
    platform::EngineLog::SetEcho(false);
    // With the echo off and this sink in place, the lines that pass the switches end up in the
    // vector instead of the console.
    platform::EngineLog::SetSink([&](platform::LogLevel, std::string_view m) { lines.emplace_back(m); });
    // All switches start off, so the first error is dropped. Each switch opens its own level only:
    // the debug line stays out while info is on.
    lua.DoString(
        "local Log = Host.GM.Log "
        "Log.e('dropped') "
        "Log.isLogError = true Log.e('kept') "
        "Log.isLogInfo = true Log.d('no debug') Log.i('info') "
        "result = tostring(Log.isLogError) .. tostring(Log.isLogDebug) "
        "Log.isLogError = false Log.isLogInfo = false Log.e('dropped again')",
        "log");
    // The sink refers to the local vector, so it must be gone before the test returns.
    platform::EngineLog::SetSink(nullptr);
    platform::EngineLog::SetEcho(true);
    EXPECT_EQ(lines, (std::vector<std::string>{"kept", "info"}));
    EXPECT_EQ(Eval("result"), "truefalse");
    // Seen from C++, the script's last assignment has reached the static switch itself, not a copy
    // in Lua.
    EXPECT_FALSE(GM::Log::isLogError);
}

TEST_F(BaseTypes, DateTimeFieldsArithmeticAndSerializedForm) {
    lua.DoString("DT = Host.System.DateTime d = DT(2024, 2, 28, 23, 59, 30)", "dt");
    EXPECT_EQ(Eval("d:ToString()"), "2024-02-28 23:59:30");
    EXPECT_EQ(Eval("d:AddSeconds(45):ToString()"), "2024-02-29 00:00:15");  // leap day
    // Fractions of a day count: one day leads to 29 February 23:59:30, and the half day adds 12
    // hours, which gives 1 March 11:59:30.
    EXPECT_EQ(Eval("d:AddDays(1.5):ToString()"), "2024-03-01 11:59:30");
    EXPECT_EQ(Eval("d.Year .. '/' .. d.Month .. '/' .. d.Day .. ' ' .. d.Hour .. ':' .. d.Minute .. ':' .. d.Second"),
              "2024/2/28 23:59:30");
    // Ticks are 100-nanosecond steps since the start of year 1, so the Unix epoch has this
    // well-known value. It needs a 64-bit integer; a double could not hold every tick.
    EXPECT_EQ(Eval("DT(1970, 1, 1).Ticks"), "621355968000000000");
    EXPECT_EQ(Eval("DT(2024, 2, 25).DayOfWeek"), "0");  // a Sunday
    // The result is a Lua float even for whole seconds, hence the ".0".
    EXPECT_EQ(Eval("d:AddHours(2):SecondsSince(d)"), "7200.0");
    EXPECT_EQ(Eval("DT.FromBinary(d:ToBinary()):ToString()"), "2024-02-28 23:59:30");
    // Kind is 1 for UTC and 2 for local time; the two digits are joined as text.
    EXPECT_EQ(Eval("DT.UtcNow.Kind .. DT.Now.Kind"), "12");
    EXPECT_EQ(Eval("DT.UtcNow.Year >= 2024"), "true");
    EXPECT_NE(Error("DT(2023, 2, 29)").find("out of range"), std::string::npos) << Error("DT(2023, 2, 29)");
    EXPECT_NE(Error("DT(2024, 13, 1)").find("out of range"), std::string::npos);
    // The last day that can be represented: a step beyond it raises an error instead of wrapping
    // round.
    EXPECT_NE(Error("DT(9999, 12, 31):AddDays(1)").find("outside"), std::string::npos)
        << Error("DT(9999, 12, 31):AddDays(1)");
}

TEST_F(BaseTypes, MemoryStreamReadsWritesAndSeeks) {
    // Seven bytes are written, one of them zero. From position 1, Read(2) gives "bc", ReadByte
    // gives 0, Read(10) returns just the three bytes left, and ReadByte at the end gives -1.
    // Seek(-2, 2) counts from the end to position 5, so QRST overwrites "yz" and extends the
    // stream to 9 bytes. SetLength(2) pulls the position back from 9 to 2.
    lua.DoString(R"(
        local s = Host.System.IO.MemoryStream()
        s:Write("abc") s:WriteByte(0) s:Write("xyz")
        a = s.Length .. ' ' .. s.Position
        s.Position = 1
        b = s:Read(2) .. '|' .. s:ReadByte() .. '|' .. s:Read(10) .. '|' .. s:ReadByte()
        s:Seek(-2, 2) s:Write("QRST")
        c = s:ToArray()
        s:SetLength(2)
        d = s:ToArray() .. ' ' .. s.Position
        local t = Host.System.IO.MemoryStream("hello")
        e = t.Position .. ' ' .. t:Read(3)
    )",
                 "ms");
    EXPECT_EQ(Eval("a"), "7 7");
    EXPECT_EQ(Eval("b"), "bc|0|xyz|-1");
    // The doubled backslash leaves the \0 escape to Lua, and comparing inside the script means
    // that only "true" has to come back out.
    EXPECT_EQ(Eval("c == 'abc\\0xQRST'"), "true");
    EXPECT_EQ(Eval("d"), "ab 2");
    // A stream built from a string starts at its beginning, ready for reading.
    EXPECT_EQ(Eval("e"), "0 hel");
    EXPECT_NE(Error("Host.System.IO.MemoryStream():WriteByte(256)").find("0 to 255"), std::string::npos);
    EXPECT_NE(Error("Host.System.IO.MemoryStream():Seek(-1, 0)").find("negative"), std::string::npos);
}

TEST_F(BaseTypes, IntListBehavesLikeAZeroBasedList) {
    // The list goes from 5,6 to 5,6,7, then 4,5,6,7, then 4,50,6,7. Remove takes a value and
    // RemoveAt an index, so removing 50 and then index 0 leaves 6,7.
    lua.DoString(R"(
        local L = Host.System.Collections.Generic.List_int
        local l = L({5, 6})
        l:Add(7) l:Insert(0, 4) l:set_Item(1, 50)
        a = l.Count .. ' ' .. l:get_Item(0) .. ' ' .. l:get_Item(1) .. ' ' .. l:IndexOf(7) .. ' ' .. tostring(l:Contains(6))
        l:Remove(50) l:RemoveAt(0)
        b = table.concat(l:ToTable(), ',')
    )",
                 "list");
    EXPECT_EQ(Eval("a"), "4 4 50 3 true");
    EXPECT_EQ(Eval("b"), "6,7");
    EXPECT_NE(Error("Host.System.Collections.Generic.List_int():get_Item(0)").find("index 0 outside"),
              std::string::npos);
    // 2^40 does not fit in 32 bits and must raise an error, not be cut down to its low bits.
    EXPECT_NE(Error("Host.System.Collections.Generic.List_int():Add(2^40)").find("out of range"), std::string::npos);
}

TEST_F(BaseTypes, XmlDocumentsAndReader) {
    testsupport::TempDir dir;
    // The path goes in as a global, so it needs no quoting inside the script.
    lua_pushstring(lua.L(), (dir / "out/levels.xml").c_str());
    lua_setglobal(lua.L(), "PATH");
    // Node lists are plain Lua tables that start at 1, unlike the zero-based integer list.
    // InnerText joins the text of all descendants: "Bay", " & " and "beach". The "<" in the added
    // text must survive saving and loading, which works only if it is escaped in the file.
    lua.DoString(R"(
        local doc = Host.System.Xml.XmlDocument()
        doc:LoadXml('<levels><level id="1">Cliffs</level><level id="2"><name>Bay</name> &amp; <b>beach</b></level></levels>')
        local root = doc.DocumentElement
        local levels = doc:SelectNodes('/levels/level')
        a = root.Name .. ' ' .. #levels .. ' ' .. levels[2]:GetAttribute('id') .. ' ' .. levels[2].InnerText
        b = tostring(levels[1]:GetAttribute('missing')) .. ' ' .. tostring(doc:SelectSingleNode('//nothing'))
        local added = root:AppendChild('level') added:SetAttribute('id', '3') added.InnerText = 'Moor <3'
        doc:Save(PATH)
        local again = Host.System.Xml.XmlDocument() again:Load(PATH)
        c = again:SelectSingleNode("//level[@id='3']").InnerText .. ' ' .. #again.DocumentElement.ChildNodes
        local r = Host.System.Xml.XmlReader.Create('<a x="1"><b/>hi<!--note--></a>')
        local seen = {}
        while r:Read() do seen[#seen + 1] = r.NodeType .. ':' .. r.Name .. ':' .. r.Value .. ':' .. r.Depth .. ':' .. tostring(r.IsEmptyElement) end
        d = table.concat(seen, ' ')
    )",
                 "xml");
    EXPECT_EQ(Eval("a"), "levels 2 2 Bay & beach");
    // A missing attribute and a search without a match both give nil, not an empty string or an
    // error.
    EXPECT_EQ(Eval("b"), "nil nil");
    EXPECT_EQ(Eval("c"), "Moor <3 3");
    // Each entry is type:name:value:depth:empty, with type 1 for an element, 3 for text, 8 for a
    // comment and 15 for an end tag. The empty <b/> has no end entry of its own, and the attribute
    // x is not reported as a node.
    EXPECT_EQ(Eval("d"), "1:a::0:false 1:b::1:true 3::hi:1:false 8::note:1:false 15:a::0:false");
    EXPECT_NE(Error("Host.System.Xml.XmlDocument():LoadXml('<a>\\n<b></a>')").find("line 2, column"),
              std::string::npos);
    EXPECT_NE(Error("Host.System.Xml.XmlDocument():SelectNodes('///')").find("bad XPath"), std::string::npos);
    EXPECT_NE(Error("Host.System.Xml.XmlDocument():Load('/nonexistent/x.xml')").find("/nonexistent/x.xml"),
              std::string::npos);
}

}  // namespace
