// Source trees that attack the packer: link loops, links to nowhere, names the launcher cannot
// fetch, files that never end or block.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "TestSupport.h"
#include "tools/Packer.h"

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// The pack's error, or "" when it packed.
std::string PackError(const TempDir& src, const TempDir& out, bool resources = false) {
    // Only one of the two source folders is set, chosen by `resources`, so each call packs a
    // single kind of tree.
    PackOptions o;
    (resources ? o.resDir : o.scriptsDir) = src.str();
    o.outDir = out.str();
    try {
        // Pack reports failure by throwing; the message becomes the return value, and an empty
        // string stands for success.
        Packer::Pack(o);
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace

TEST(HostileTree, WhatCannotBePackedFailsThePackNamingThePath) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string path, fragment;  // path relative to the tree
    };
    // Each maker runs after sub/ok.lua is written, so it can rely on `sub` being there. The path
    // is the text the error must show, which can differ from the name on disk: the line break is
    // one byte in the file name, but the message spells it as \x0a.
    const Case cases[] = {
        {"loop to the root", [](const fs::path& d) { fs::create_directory_symlink(d, d / "sub/back"); }, "sub/back",
         "a symbolic link loop"},
        {"loop to itself", [](const fs::path& d) { fs::create_directory_symlink(d / "sub", d / "sub/self"); },
         "sub/self", "a symbolic link loop"},
        {"link to nowhere", [](const fs::path& d) { fs::create_symlink(d / "gone.lua", d / "sub/b.lua"); }, "sub/b.lua",
         "does not resolve"},
        {"line break in a name", [](const fs::path& d) { WriteFile(d / "sub/a\nb.lua", "return 1"); },
         "sub/a\\x0ab.lua", "a name with a control character"},
        {"a FIFO", [](const fs::path& d) { ::mkfifo((d / "sub/f.lua").c_str(), 0600); }, "sub/f.lua",
         "not a regular file"},
        {"a 2 GiB script",
         [](const fs::path& d) {
             // Growing an empty file gives it a length of 2 << 30 = 2147483648 bytes, 32 times the
             // 64 MiB limit, without writing any content. The size_t cast keeps the shift from
             // overflowing int.
             WriteFile(d / "sub/big.lua", "");
             fs::resize_file(d / "sub/big.lua", size_t(2) << 30);
         },
         "sub/big.lua", "longer than the limit of 64 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir src, out;
        // Two valid scripts stand beside the bad entry, so the case shows that one bad entry fails
        // the whole pack.
        WriteFile(src / "main.lua", "return 0");
        WriteFile(src / "sub/ok.lua", "return 0");
        c.make(src.path());
        const std::string err = PackError(src, out);
        EXPECT_NE(err.find((src / c.path).string()), std::string::npos) << err;
        EXPECT_NE(err.find(c.fragment), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(out / "Script/Script")) << "a manifest was written";
    }

    // Resource trees are walked the same way.
    TempDir res, out;
    fs::create_directories(res / "Texture");
    fs::create_directory_symlink(res.path(), res / "Texture/up");
    EXPECT_NE(PackError(res, out, true).find("a symbolic link loop"), std::string::npos);
}

TEST(HostileTree, LinksThatStayInsideAreFollowedAndTheCommandFailsOnALoop) {
    TempDir src, out;
    WriteFile(src / "lib/util.lua", "return 1");
    fs::create_directory_symlink(src / "lib", src / "alias");  // a second way in, not a loop
    EXPECT_EQ(PackError(src, out), "");
    // A module is named after the path it was reached by, so alias/util becomes l_alias_util.sc
    // although the file lives in lib.
    EXPECT_TRUE(fs::exists(out / "Script/l_alias_util.sc"));

    // The tree that just packed now gets a link from lib back to its root, which alias exposes as
    // well.
    fs::create_directory_symlink(src.path(), src / "lib/loop");
    auto r = testsupport::RunCommand(testsupport::CliPath() + " pack --scripts '" + src.str() + "' --out '" +
                                     (out / "again").string() + "'");
    EXPECT_NE(r.status, 0);
    // Reached first through "alias" or "lib", whichever the listing gives first.
    EXPECT_NE(r.err.find("/loop: a symbolic link loop: it leads back to " + src.str()), std::string::npos) << r.err;
}
