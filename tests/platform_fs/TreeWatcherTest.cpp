// Folder trees watched for changes: nested folders, folders made later, removals and moves.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "TestSupport.h"
#include "platform/fs/Files.h"
#include "platform/fs/TreeWatcher.h"

namespace fs = std::filesystem;
using platform::fs::TreeWatcher;

namespace {

// The paths reported for each root, as a set of "root:path". The kernel queues an event during the
// call that causes it, so one poll after the change sees it.
std::set<std::string> Seen(TreeWatcher& w) {
    std::set<std::string> out;
    for (const auto& c : w.Poll()) out.insert(std::to_string(c.root) + ":" + c.path);
    return out;
}

TEST(TreeWatcher, ReportsChangesAnywhereUnderEachRootAndOnlyThem) {
    testsupport::TempDir scripts, res, elsewhere;
    testsupport::WriteFile(scripts / "game/deep/rules.lua", "return 1");
    testsupport::WriteFile(res / "UI/Main.json", "{}");
    TreeWatcher w({scripts.str(), res.str()});
    EXPECT_TRUE(w.warnings().empty());
    EXPECT_TRUE(Seen(w).empty());

    struct Case {
        const char* what;
        std::function<void()> change;
        std::set<std::string> seen;
    } cases[] = {
        {"a write two folders down", [&] { testsupport::WriteFile(scripts / "game/deep/rules.lua", "return 2"); },
         {"0:game/deep/rules.lua"}},
        {"a folder made later, then a file in it",
         [&] {
             fs::create_directories(scripts / "game/fx");
             testsupport::WriteFile(scripts / "game/fx/dust.lua", "");
         },
         {"0:game/fx", "0:game/fx/dust.lua"}},
        {"a removal in the other root", [&] { fs::remove(res / "UI/Main.json"); }, {"1:UI/Main.json"}},
        {"an atomic replace, as editors and WriteAtomic save",
         [&] { platform::fs::WriteAtomic((scripts / "main.lua").string(), "x"); }, {"0:main.lua"}},
        {"a file moved out and one moved in",
         [&] {
             fs::rename(scripts / "game/fx/dust.lua", elsewhere / "dust.lua");
             testsupport::WriteFile(elsewhere / "new.lua", "");
             fs::rename(elsewhere / "new.lua", res / "new.lua");
         },
         {"0:game/fx/dust.lua", "1:new.lua"}},
        {"a folder moved in, with what it holds",
         [&] {
             testsupport::WriteFile(elsewhere / "pack/a.lua", "");
             fs::rename(elsewhere / "pack", scripts / "pack");
         },
         {"0:pack", "0:pack/a.lua"}},
        {"a write in the folder moved in", [&] { testsupport::WriteFile(scripts / "pack/a.lua", "2"); },
         {"0:pack/a.lua"}},
        {"a change outside both roots", [&] { testsupport::WriteFile(elsewhere / "other.lua", ""); }, {}},
    };
    for (const auto& c : cases) {
        c.change();
        std::set<std::string> seen = Seen(w);
        // An atomic replace makes a temporary file first; only what the case is about is checked.
        for (auto it = seen.begin(); it != seen.end();)
            it = it->find("/.") != std::string::npos || it->find(":.") != std::string::npos ? seen.erase(it) : ++it;
        EXPECT_EQ(seen, c.seen) << c.what;
    }
    EXPECT_THROW(TreeWatcher({(scripts / "nothing").string()}), platform::fs::FileError);
}

}  // namespace
