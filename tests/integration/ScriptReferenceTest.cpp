// docs/scripting.md is what the bindings publish: the committed file must match the generated one.
#include <gtest/gtest.h>

#include "TestSupport.h"

TEST(ScriptReference, CommittedFileMatchesTheBindings) {
    auto r = testsupport::RunCommand(testsupport::CliPath() + " docs scripting");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string committed = testsupport::ReadFile(std::string(LARKMOOR_SOURCE_DIR) + "/docs/scripting.md");
    EXPECT_TRUE(r.out == committed)
        << "docs/scripting.md differs from what the bindings publish. Regenerate it with `make docs` "
           "(or `build/dev/larkmoor docs scripting --out docs/scripting.md`) and commit it.";
    for (const char* line :
         {"### Host.Net.NetManager", "`require \"sproto.core\"` — ", "### Host.System.IO.MemoryStream",
          "`obj:SendRequest(System.IO.MemoryStream)`", "- `MainUpdate()`", "`Closed = 0`"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
}
