// The UI package reference's member tables: printed between their markers from the readers' tables,
// with the prose around them kept byte for byte, and a document whose markers do not fit refused.
#include <gtest/gtest.h>

#include "platform/ui/PackageReader.h"
#include "platform/ui/PackageReference.h"

using namespace platform::ui;

namespace {

// The tables alone, with `prose` before the first and after the last.
std::string Document(const std::string& before, const std::string& after) {
    return before + PackageMemberTables() + after;
}

TEST(PackageReference, TablesAreRefreshedAndTheProseKept) {
    const std::string prose = "# UI packages\n\nHand-written, with a | and CRLF\r\n\n";
    const std::string fresh = Document(prose, "\nThe end, no newline");
    EXPECT_EQ(RefreshPackageReference(fresh, "d.md"), fresh);
    // A stale table (a member dropped, an old meaning) is printed anew; nothing else moves.
    std::string stale = fresh;
    const std::string row = "| `fontSize` | a whole number; default `24` | in pixels |\n";
    ASSERT_NE(stale.find(row), std::string::npos);
    stale.replace(stale.find(row), row.size(), "| `fontsize` | old |\n| `gone` | x | y |\n");
    EXPECT_EQ(RefreshPackageReference(stale, "d.md"), fresh);
    // Every table stands in the document once, and each lists every member its reader checks.
    for (const auto& t : PackageFormatTables()) {
        EXPECT_EQ(fresh.find("<!-- members: " + t.id + " -->\n"), fresh.rfind("<!-- members: " + t.id + " -->\n"));
        for (const auto& m : t.members)
            EXPECT_NE(fresh.find("| `" + m.name + "` |"), std::string::npos) << t.id << "." << m.name;
    }
}

TEST(PackageReference, MarkersThatDoNotFitAreRefused) {
    const std::string tables = PackageMemberTables();
    const std::string graph = "<!-- members: graph -->\n";
    const std::string unended = tables.substr(0, tables.rfind("<!-- end members -->"));
    struct Case {
        std::string document;
        const char* fault;
    } cases[] = {
        {tables + "<!-- members: knob -->\n<!-- end members -->\n", "no table \"knob\""},
        {tables + graph + "<!-- end members -->\n", "the table \"graph\" stands here a second time"},
        {unended, "the table has no end"},
        {"<!-- end members -->\n" + tables, "d.md:1: an end of a table that did not start"},
        {graph + tables, "a table starts inside the one begun at line 1"},
        {"just prose\n", "no place for the tables package, package-item, component"},
    };
    for (const auto& c : cases) {
        try {
            RefreshPackageReference(c.document, "d.md");
            ADD_FAILURE() << "accepted: " << c.fault;
        } catch (const ReferenceError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
}

}  // namespace
