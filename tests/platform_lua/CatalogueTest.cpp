// The binding's catalogue: what a state was given, with signatures, as the script reference prints it.
#include <gtest/gtest.h>

#include "platform/lua/Binding.h"

using namespace platform::lua;

namespace {

// Binds two classes and an enum into a fresh state, then checks the text that the state's
// catalogue holds for their members. The types here are empty shells with just enough members to
// exercise constructors, overloads, properties and statics. A lookup helper finds a member by
// class, kind and name and returns its signature with type names resolved, which the test compares
// with exact strings.
struct Fossil {
    std::string name;
    int age = 0;
    int Dig(int depth) { return depth; }
    std::string Dig(const std::string& where) { return where; }
};
struct Sieve {};
enum class Grade { Common = 0, Rare = 3 };

// Returns the first match, so of two overloads only the earlier entry is seen. The marker returned
// when nothing matches equals no expected signature and shows up in the failure message.
std::string Find(const Catalogue& c, const std::string& cls, const std::string& kind, const std::string& name) {
    for (auto& e : c.entries)
        if (e.qualifiedName == cls)
            for (auto& m : e.members)
                if (m.kind == kind && m.name == name) return ResolveTypeNames(m.signature);
    return "<missing>";
}

TEST(Catalogue, RecordsEveryPublishedMemberWithItsSignature) {
    State state;
    Bind<Fossil>(state, "Dig.Fossil")
        .Constructor<>()
        .Method("Dig", static_cast<int (Fossil::*)(int)>(&Fossil::Dig))
        .Method("Dig", static_cast<std::string (Fossil::*)(const std::string&)>(&Fossil::Dig))
        .Property("name", &Fossil::name)
        .Getter("age", [](Fossil* f) { return f->age; });
    // Static because the binding receives its address: a plain local declared after the state
    // would be destroyed before it.
    static double rate = 1;
    Bind<Sieve>(state, "Dig.Sieve")
        .Static("Shake", [](std::shared_ptr<Fossil>, std::function<void(int, std::string)>,
                            std::optional<std::vector<uint8_t>>) { return std::vector<int>{}; })
        .StaticProperty("rate", &rate);
    BindEnum<Grade>(state, "Dig.Grade", {{"Common", Grade::Common}, {"Rare", Grade::Rare}});

    const Catalogue& c = state.catalogue();
    EXPECT_EQ(Find(c, "Dig.Fossil", "constructor", ""), "() -> Dig.Fossil");
    EXPECT_EQ(Find(c, "Dig.Fossil", "property", "name"), "string");
    EXPECT_EQ(Find(c, "Dig.Fossil", "read-only", "age"), "integer");
    // Bound classes appear under their script names, a byte vector as bytes rather than a list of
    // integers, and an optional with a trailing question mark.
    EXPECT_EQ(Find(c, "Dig.Sieve", "static", "Shake"), "(Dig.Fossil, function(integer, string), bytes?) -> {integer}");
    EXPECT_EQ(Find(c, "Dig.Sieve", "static property", "rate"), "number");
    EXPECT_EQ(Find(c, "Dig.Grade", "value", "Rare"), "3");
    int digs = 0;
    for (auto& e : c.entries)
        for (auto& m : e.members) digs += m.name == "Dig";
    EXPECT_EQ(digs, 2);  // both overloads, the object parameter dropped
    // The ten characters compared are the parameter list and the space after it, which tell the
    // int overload from the string one.
    EXPECT_EQ(Find(c, "Dig.Fossil", "method", "Dig").substr(0, 10), "(integer) ");
    EXPECT_NE(std::find(c.modules.begin(), c.modules.end(), "sproto.core"), c.modules.end());
}

}  // namespace
