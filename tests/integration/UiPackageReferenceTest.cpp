// docs/ui-packages.md holds the member tables the package readers check: refreshing its tables from
// the readers must give the committed file back.
#include <gtest/gtest.h>

#include "TestSupport.h"

TEST(UiPackageReference, CommittedFileMatchesTheReaders) {
    const std::string doc = std::string(LARKMOOR_SOURCE_DIR) + "/docs/ui-packages.md";
    auto r = testsupport::RunCommand(testsupport::CliPath() + " docs ui-packages '" + doc + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == testsupport::ReadFile(doc))
        << "docs/ui-packages.md differs from the tables the package readers check. Regenerate it with "
           "`make docs` (or `build/dev/larkmoor docs ui-packages docs/ui-packages.md --out docs/ui-packages.md`) "
           "and commit it.";
    for (const char* row : {"| `fontSize` | a whole number; default `24` |", "<!-- members: transition-key -->"})
        EXPECT_NE(r.out.find(row), std::string::npos) << row;
}
