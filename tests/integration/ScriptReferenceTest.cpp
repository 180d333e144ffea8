// docs/scripting.md is what the bindings publish: the committed file must match the generated one, and
// it must list every member the game's scripts are promised.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "TestSupport.h"

// Both tests run the CLI's `docs scripting` command and judge its standard output. One compares
// that text byte for byte with the committed file, then looks for a few sample lines. The other
// turns the text into a set of strings per class through PublishedMembers and looks up each row of
// the contract in it. Those strings are the shared format: both sides build the same "kind name
// arguments" text, so a change in how the reference words its lines needs the same change in the
// expressions that parse it.
TEST(ScriptReference, CommittedFileMatchesTheBindings) {
    auto r = testsupport::RunCommand(testsupport::CliPath() + " docs scripting");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string committed = testsupport::ReadFile(std::string(LARKMOOR_SOURCE_DIR) + "/docs/scripting.md");
    EXPECT_TRUE(r.out == committed)
        << "docs/scripting.md differs from what the bindings publish. Regenerate it with `make docs` "
           "(or `build/dev/larkmoor docs scripting --out docs/scripting.md`) and commit it.";
    // Equality alone would also hold if both texts lacked the same section, so these samples must
    // be in the generated text too.
    for (const char* line :
         {"### Host.Net.NetManager", "`require \"sproto.core\"` — ", "### Host.System.IO.MemoryStream",
          "`obj:SendRequest(System.IO.MemoryStream)`", "- `MainUpdate()`", "`Closed = 0`"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
}

namespace {

// The members the reference lists per class: "method Name 2", "static Name 0", "static Name *" (any
// number of arguments), "rw name", "read name", "static-rw name", "enum Name".
std::map<std::string, std::set<std::string>> PublishedMembers(const std::string& reference) {
    // Keys leave out the "Host." prefix, as in "Net.NetManager", because the contract's first
    // column is looked up as it stands.
    std::map<std::string, std::set<std::string>> out;
    std::istringstream in(reference);
    std::string line, cls;
    auto arity = [](const std::string& args) {
        if (args == "...") return std::string("*");
        if (args.empty()) return std::string("0");
        int n = 1, depth = 0;
        // Commas count only outside parentheses: "f(a, b), c" gives 2, since the comma inside sits
        // at depth 1.
        for (char c : args) {
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            n += c == ',' && depth == 0;
        }
        return std::to_string(n);
    };
    static const std::regex kClass(R"(^### Host\.(\S+))");
    // The lazy argument group still takes in nested parentheses, because the closing one must be
    // followed by a backtick or " -> ".
    static const std::regex kMethod(R"(^- `obj:(\w+)\((.*?)\)( -> .*)?`)");
    static const std::regex kStatic(R"(^- `Host\.[\w.]+\.(\w+)\((.*?)\)( -> .*)?` — static)");
    static const std::regex kField(R"(^- `obj\.(\w+) : .*` — (read/write|read-only))");
    static const std::regex kStaticField(R"(^- `Host\.[\w.]+\.(\w+) : .*` — static, (read/write|read-only))");
    static const std::regex kValue(R"(^- `(\w+) = -?\d+`)");
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, kClass)) {
            // A heading alone adds nothing to the map, so a class with no parsed member is later
            // reported as not published.
            cls = m[1];
        } else if (cls.empty()) {
            continue;
        } else if (std::regex_search(line, m, kMethod)) {
            out[cls].insert("method " + m[1].str() + " " + arity(m[2]));
        } else if (std::regex_search(line, m, kStatic)) {
            out[cls].insert("static " + m[1].str() + " " + arity(m[2]));
        } else if (std::regex_search(line, m, kField)) {
            out[cls].insert((m[2] == "read/write" ? "rw " : "read ") + m[1].str());
        } else if (std::regex_search(line, m, kStaticField)) {
            out[cls].insert((m[2] == "read/write" ? "static-rw " : "static-read ") + m[1].str());
        } else if (std::regex_search(line, m, kValue)) {
            out[cls].insert("enum " + m[1].str());
        }
    }
    return out;
}

}  // namespace

// Every class and member the game's scripts are promised (tests/integration/surface/contract.tsv) is
// published with its kind and, for calls, its number of arguments; a read/write member may not be
// published read-only.
TEST(ScriptReference, EveryPromisedMemberIsPublished) {
    auto r = testsupport::RunCommand(testsupport::CliPath() + " docs scripting");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto published = PublishedMembers(r.out);
    // If the heading format changes, this stops the test once instead of failing every contract
    // row.
    ASSERT_GT(published.size(), 50u);
    std::istringstream contract(
        testsupport::ReadFile(std::string(LARKMOOR_SOURCE_DIR) + "/tests/integration/surface/contract.tsv"));
    std::string line;
    int checked = 0;
    while (std::getline(contract, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string cls, kind, name, args;
        std::getline(fields, cls, '\t');
        std::getline(fields, kind, '\t');
        std::getline(fields, name, '\t');
        std::getline(fields, args, '\t');
        // Rows are counted before the lookup, so one for an unpublished class counts as well.
        ++checked;
        auto it = published.find(cls);
        if (it == published.end()) {
            ADD_FAILURE() << "Host." << cls << " is not published";
            continue;
        }
        const auto& members = it->second;
        bool found = false;
        if (kind == "method" || kind == "static") {
            // A promised "static Name 2" is met by "static Name 2" or by "static Name *", which
            // takes any number.
            found = members.count(kind + " " + name + " " + args) || members.count(kind + " " + name + " *");
        } else if (kind == "read" || kind == "static-read") {
            const std::string prefix = kind == "read" ? "" : "static-";
            // A promise to read is also kept by a read/write member; "static-read x" accepts
            // "static-rw x".
            found = members.count(prefix + "read " + name) || members.count(prefix + "rw " + name);
        } else {
            // The other kinds need an exact match, so a promised "rw x" fails when only "read x"
            // is published.
            found = members.count(kind + " " + name) > 0;
        }
        EXPECT_TRUE(found) << "Host." << cls << ": " << kind << " " << name << " (" << args << ")";
    }
    // An empty or shortened contract would otherwise pass with little or nothing checked.
    EXPECT_GT(checked, 150);
}
