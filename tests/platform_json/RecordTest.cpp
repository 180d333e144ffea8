// The field-table record reader: one table reads and writes a record; every fault names the file and the member path.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/Record.h"

namespace {
namespace json = platform::json;

// Enums travel as their integers: the document holds 1 for `Loud`, and `true` is refused as not an
// integer.
enum class Kind : int { Plain = 0, Loud = 1 };

struct Tap {
    std::string name;
    int bus = 0;
};

// The initial values differ from what the table supplies, so a test can tell a kept value from a
// default. `bus` starts at 3 here but the table defaults it to 0, while `tags` starts with `keep`
// and has no default.
struct Channel {
    std::string name;
    float gain = 1;
    int bus = 3;
    Kind kind = Kind::Plain;
    std::vector<std::string> tags{"keep"};
    std::map<std::string, int> sends;
    std::optional<bool> muted;
    std::optional<Tap> main;
    std::vector<Tap> taps;
    std::vector<Channel> children;
};

// Built on the first call and kept until the program ends, so the reference that the channel table
// receives stays valid.
const json::Table<Tap>& TapTable() {
    using F = json::Fields<Tap>;
    // `bus` has no default here, so a tap that leaves it out keeps the record's own 0.
    static const json::Table<Tap> table{
        {F::Member("name", &Tap::name).Required().NotEmpty(), F::Member("bus", &Tap::bus).Range(0, 7)},
        {.unknown = json::Unknown::Refuse}};
    return table;
}

const json::Table<Channel>& ChannelTable() {
    using F = json::Fields<Channel>;
    // A channel holds channels, so the table is passed to one of its own members while it is still
    // being built. Only the reference may be used at that point; nothing may read the table before
    // the lambda returns.
    static const json::Table<Channel> table = [] {
        json::Table<Channel> t{{
                                   F::Member("name", &Channel::name).Required().Check([](const std::string& s) {
                                       // An empty string accepts the value. Anything else becomes
                                       // the end of the message, so `a/b` gives "mix.json: name:
                                       // must not hold a slash".
                                       return s.find('/') == std::string::npos ? std::string()
                                                                               : std::string("must not hold a slash");
                                   }),
                                   F::Member("gain", &Channel::gain).Range(0, 4),
                                   F::Member("bus", &Channel::bus).Default(0),
                                   F::Member("kind", &Channel::kind),
                                   F::Member("tags", &Channel::tags),
                                   F::Member("sends", &Channel::sends),
                                   F::Member("muted", &Channel::muted),
                                   F::Record("main", &Channel::main, TapTable()),
                                   F::Records("taps", &Channel::taps, TapTable()),
                                   F::Records("children", &Channel::children, table),
                               },
                               {.unknown = json::Unknown::Refuse}};
        // This rule compares two members, so it belongs to the record and not to a field. Member
        // faults are reported before it: in the row with bus 9, the first tap and the channel both
        // end up on bus 0, yet the range fault is what comes out. The extended cursor makes the
        // message name `taps`.
        t.Check([](const Channel& c, const json::Cursor& at) {
            for (const auto& tap : c.taps)
                if (tap.bus == c.bus) json::Cursor(at, "taps").Fail("a tap may not feed its own bus");
        });
        return t;
    }();
    return table;
}

TEST(RecordTable, FaultsNameTheSourceAndTheMemberPath) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"[]", "mix.json: document: expected an object"},
        {R"({})", "mix.json: name: missing"},
        {R"({"name": 7})", "mix.json: name: expected a string"},
        {R"({"name": "a/b"})", "mix.json: name: must not hold a slash"},
        {R"({"name": "a", "gain": 5})", "mix.json: gain: out of range (0 to 4)"},
        {R"({"name": "a", "gain": "loud"})", "mix.json: gain: expected a number"},
        {R"({"name": "a", "bus": 2147483648})", "mix.json: bus: integer out of range"},
        {R"({"name": "a", "bus": 1.5})", "mix.json: bus: expected an integer"},
        {R"({"name": "a", "kind": true})", "mix.json: kind: expected an integer"},
        {R"({"name": "a", "tags": ["x", 2]})", "mix.json: tags[1]: expected a string"},
        {R"({"name": "a", "tags": "x"})", "mix.json: tags: expected a list"},
        {R"({"name": "a", "sends": {"fx": "x"}})", "mix.json: sends.fx: expected an integer"},
        {R"({"name": "a", "muted": 1})", "mix.json: muted: expected true or false"},
        {R"({"name": "a", "muted": null})", "mix.json: muted: expected true or false"},
        {R"({"name": "a", "main": {"name": ""}})", "mix.json: main.name: must not be empty"},
        {R"({"name": "a", "main": {"bus": 1}})", "mix.json: main.name: missing"},
        {R"({"name": "a", "taps": [{"name": "t"}, {"name": "u", "bus": 9}]})",
         "mix.json: taps[1].bus: out of range (0 to 7)"},
        {R"({"name": "a", "taps": [{"name": "t", "colour": 1}]})", "mix.json: taps[0].colour: unknown member"},
        {R"({"name": "a", "volume": 1})", "mix.json: volume: unknown member"},
        {R"({"name": "a", "children": [{"name": "b", "children": [{"name": 1}]}]})",
         "mix.json: children[0].children[0].name: expected a string"},
        {R"({"name": "a", "bus": 2, "taps": [{"name": "t", "bus": 2}]})",
         "mix.json: taps: a tap may not feed its own bus"},
    };
    for (const auto& c : cases) {
        try {
            json::ReadRecord(ChannelTable(), c.text, "mix.json");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const json::RecordError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.text;
            EXPECT_EQ(e.source, "mix.json");
        }
    }
    EXPECT_THROW(json::ReadRecord(ChannelTable(), "{\"name\":", "mix.json"), platform::JsonParseError);
    // The ends of a range lie inside it.
    for (const char* gain : {"0", "4"})
        EXPECT_NO_THROW(json::ReadRecord(ChannelTable(), std::string(R"({"name": "a", "gain": )") + gain + "}", "mix.json"))
            << gain;
}

// The record is filled with values beforehand, because a fresh one couldn't show whether a member
// was reset or merely left alone.
TEST(RecordTable, AbsentMembersKeepTheRecordOrTakeTheirDefault) {
    Channel c;
    c.bus = 5;
    c.muted = true;
    c.main = Tap{"m", 1};
    // This form reads into an existing record instead of returning a new one.
    json::ReadRecord(ChannelTable(), R"({"name": "a"})", "f", c);
    EXPECT_EQ(c.bus, 0);                                  // has a default: taken
    EXPECT_EQ(c.tags, std::vector<std::string>{"keep"});  // none: the record's value stays
    EXPECT_FALSE(c.muted);                                // optional: emptied
    EXPECT_FALSE(c.main);
}

TEST(RecordTable, NullPolicyIsTheTables) {
    struct Lenient {
        int n = 4;
    };
    using F = json::Fields<Lenient>;
    const json::Table<Lenient> lenient{{F::Member("n", &Lenient::n)}, {.null = json::Null::IsAbsent}};
    // Without options a null is an ordinary value of the wrong type, and so a fault.
    const json::Table<Lenient> strict{{F::Member("n", &Lenient::n)}};
    // The null counts as absent and `n` has no default, so its initial 4 stays. The extra member
    // `other` passes because this table, unlike the two above, doesn't ask for unknown members to
    // be refused.
    EXPECT_EQ(json::ReadRecord(lenient, R"({"n": null, "other": 1})", "f").n, 4);
    EXPECT_THROW(json::ReadRecord(strict, R"({"n": null})", "f"), json::RecordError);
}

TEST(RecordTable, WritesMembersInTableOrderAndReadsBackTheSameRecord) {
    const std::string text =
        R"({"name":"mix","gain":0.5,"bus":2,"kind":1,"tags":["a","文"],"sends":{"fx":3,"dry":1},"muted":false,)"
        R"("main":{"name":"m","bus":1},"taps":[{"name":"t","bus":0}],"children":[{"name":"c","gain":1.0,"bus":0,)"
        R"("kind":0,"tags":[],"sends":{},"taps":[],"children":[]}]})";
    // The channel is on bus 2 and its tap on bus 0, which satisfies the rule against a tap feeding
    // its own channel.
    Channel c = json::ReadRecord(ChannelTable(), text, "f");
    EXPECT_EQ(c.kind, Kind::Loud);
    EXPECT_EQ(c.sends.at("fx"), 3);
    ASSERT_EQ(c.children.size(), 1u);
    EXPECT_EQ(c.children[0].name, "c");
    // Maps come out in key order; unset optionals are left out.
    EXPECT_EQ(platform::DumpCompact(ChannelTable().Write(c)),
              R"({"name":"mix","gain":0.5,"bus":2,"kind":1,"tags":["a","文"],"sends":{"dry":1,"fx":3},"muted":false,)"
              R"("main":{"name":"m","bus":1},"taps":[{"name":"t","bus":0}],"children":[{"name":"c","gain":1.0,"bus":0,)"
              R"("kind":0,"tags":[],"sends":{},"taps":[],"children":[]}]})");
}

// Records of several kinds in a file written by hand: each kind its own table (a part of the record
// written flat, settings grouped in an object, a default taken from another member), enumerations by
// name, and faults that say what they found.
enum class Grain { Fine, Coarse };
struct Layer {
    int depth = 0;
};
struct Find {
    std::string kind, label;
    Grain grain = Grain::Fine;
    Layer layer;
    int size = 0;
    bool broken = false;
};
struct Dig {
    std::vector<Find> finds;
};

std::vector<json::Field<Find>> CommonFindFields() {
    using F = json::Fields<Find>;
    return {
        F::Member("kind", &Find::kind)
            .As(json::Names<std::string>({{"rock", "rock"}, {"bone", "bone"}}))
            .Required()
            .Doc("what was found"),
        F::Member("label", &Find::label).DefaultFrom([](const Find& f) { return f.kind; }, "the kind").Doc("a tag"),
    };
}

const json::Table<Find>& RockTable() {
    using F = json::Fields<Find>;
    using L = json::Fields<Layer>;
    static const json::Table<Find> table{
        json::Join<Find>({CommonFindFields(),
                          {F::Member("grain", &Find::grain)
                               .As(json::Names<Grain>({{"fine", Grain::Fine}, {"coarse", Grain::Coarse}}))
                               .Default(Grain::Fine)
                               .Doc("its grain")},
                          F::Within(&Find::layer, {L::Member("depth", &Layer::depth).Range(0, 9).Doc("metres")})}),
        {.unknown = json::Unknown::Refuse, .unknownReason = "a rock has no such member"}};
    return table;
}

const json::Table<Find>& BoneTable() {
    using F = json::Fields<Find>;
    static const json::Table<Find> state{{F::Member("broken", &Find::broken)}, {.unknown = json::Unknown::Refuse}};
    static const json::Table<Find> table{
        json::Join<Find>({CommonFindFields(),
                          {F::Member("size", &Find::size).Required("a bone has a size"), F::Record("state", state)}}),
        {.unknown = json::Unknown::Refuse}};
    return table;
}

const json::Table<Dig>& DigTable() {
    using F = json::Fields<Dig>;
    static const json::Kinds<Find> kinds("kind", {{"rock", &RockTable()}, {"bone", &BoneTable()}});
    static const json::Table<Dig> table{{F::Records("finds", &Dig::finds, kinds)}};
    return table;
}

TEST(RecordKinds, EachKindReadsItsOwnMembersAndFaultsSayWhatTheyFound) {
    const Dig dig = json::ReadRecord(DigTable(),
                                     R"({"finds": [{"kind": "rock", "grain": "coarse", "depth": 4},
                                                   {"kind": "bone", "size": 3, "label": "jaw", "state": {"broken": true}}]})",
                                     "dig.json", json::kHandWritten);
    ASSERT_EQ(dig.finds.size(), 2u);
    EXPECT_EQ(dig.finds[0].label, "rock");  // from the kind
    EXPECT_EQ(dig.finds[0].grain, Grain::Coarse);
    EXPECT_EQ(dig.finds[0].layer.depth, 4);
    EXPECT_EQ(dig.finds[1].label, "jaw");
    EXPECT_TRUE(dig.finds[1].broken);

    const std::pair<const char*, const char*> cases[] = {
        {"[]", "dig.json: document: expected an object, found an array"},
        {R"({"finds": {}})", "dig.json: finds: expected an array, found an object"},
        {R"({"finds": [{}]})", "dig.json: finds[0].kind: missing (rock or bone)"},
        {R"({"finds": [{"kind": 3}]})", "dig.json: finds[0].kind: expected a text, found a number"},
        {R"({"finds": [{"kind": "tooth"}]})", "dig.json: finds[0].kind: \"tooth\" is none of \"rock\", \"bone\""},
        {R"({"finds": [{"kind": "rock", "size": 2}]})", "dig.json: finds[0].size: a rock has no such member"},
        {R"({"finds": [{"kind": "rock", "grain": "oval"}]})",
         "dig.json: finds[0].grain: \"oval\" is none of \"fine\", \"coarse\""},
        {R"({"finds": [{"kind": "rock", "depth": 10}]})", "dig.json: finds[0].depth: out of range (0 to 9)"},
        {R"({"finds": [{"kind": "rock", "depth": 1.5}]})",
         "dig.json: finds[0].depth: expected a whole number, found a number"},
        {R"({"finds": [{"kind": "bone"}]})", "dig.json: finds[0].size: a bone has a size"},
        {R"({"finds": [{"kind": "bone", "size": 1, "state": {"broken": "yes"}}]})",
         "dig.json: finds[0].state.broken: expected true or false, found a text"},
    };
    for (const auto& [text, message] : cases) {
        try {
            json::ReadRecord(DigTable(), text, "dig.json", json::kHandWritten);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const json::RecordError& e) {
            EXPECT_EQ(std::string(e.what()), message) << text;
        }
    }
}

TEST(RecordKinds, TheReferenceTableIsPrintedFromTheFields) {
    EXPECT_EQ(json::MemberTable(RockTable().Docs()),
              "| member | value | meaning |\n"
              "|---|---|---|\n"
              "| `kind` | `\"rock\"` or `\"bone\"`; required | what was found |\n"
              "| `label` | a text; default the kind | a tag |\n"
              "| `grain` | `\"fine\"` or `\"coarse\"`; default `\"fine\"` | its grain |\n"
              "| `depth` | a whole number | metres |\n");
    // A member the reference would leave unexplained stops the print.
    try {
        json::MemberTable(BoneTable().Docs());
        ADD_FAILURE() << "printed";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"size\""), std::string::npos) << e.what();
    }
}

}  // namespace
