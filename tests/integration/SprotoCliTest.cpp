// The sproto commands as whole processes: `larkmoor sproto compile` and `larkmoor serve game
// --schema --script` answering a probe over loopback.
#include <gtest/gtest.h>

#include <filesystem>

#include "SprotoGameSample.h"
#include "SprotoWireBuilder.h"
#include "TestSupport.h"
#include "platform/sproto/SchemaText.h"
#include "platform/sproto/Wire.h"

using namespace wiretest;
namespace sp = platform::sproto;

namespace {

TEST(SprotoCli, CompileWritesTheBinarySchemaOrNamesTheFault) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "site.sproto", kSiteSchema);
    auto ok = testsupport::RunCommand(testsupport::CliPath() + " sproto compile " + (dir / "site.sproto").string() +
                                      " --out " + (dir / "out/site.spb").string());
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(testsupport::ReadFile(dir / "out/site.spb"), sp::CompileSchemaText(kSiteSchema, "x")->Write());
    EXPECT_NE(ok.out.find("5 types, 2 protocols"), std::string::npos) << ok.out;

    testsupport::WriteFile(dir / "bad.sproto", "# header\n.A { x 0 : Nope }\n");
    auto bad = testsupport::RunCommand(testsupport::CliPath() + " sproto compile " + (dir / "bad.sproto").string() +
                                       " --out " + (dir / "bad.spb").string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("bad.sproto:2:12: unknown type 'Nope'"), std::string::npos) << bad.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.spb"));
}

TEST(SprotoCli, ServeGameWithASchemaAnswersOverTheNetwork) {
    testsupport::TempDir dir;
    std::string schema = sp::CompileSchemaText(kGameSchema, "game.sproto")->Write();
    testsupport::WriteFile(dir / "game.lua", kGameHandlers);
    testsupport::WriteFile(dir / "game.spb", schema);
    std::string cli = std::filesystem::absolute(testsupport::CliPath()).string(), d = dir.str();
    std::string dig = ToHex(Packed(Header(1, 5) + Struct({{0, Data(Struct({{0, Int(2)}, {1, Int(3)}}))}})));
    std::string boom = ToHex(Packed(Header(4, 6) + Struct({{0, Int(8)}})));
    std::string script = "set -e; cd '" + d +
                         "'; "
                         "'" +
                         cli +
                         "' serve game --port 0 --schema game.spb --script game.lua > game.out 2> game.err & g=$!; "
                         "for i in $(seq 400); do grep -q listening game.out 2>/dev/null && break; sleep 0.05; done; "
                         "gp=$(sed -n 's/.*:\\([0-9]*\\)$/\\1/p' game.out); "
                         "'" +
                         cli + "' probe game 127.0.0.1:$gp --send " + boom + " --send " + dig +
                         " --wait 30 --expect 1 > answer.out; "
                         "kill $g; wait $g || true; "
                         "'" +
                         cli +
                         "' serve game --port 0 --schema game.spb > lonely.out 2>&1 || echo refused >> lonely.out";
    testsupport::WriteFile(dir / "run.sh", script);
    auto r = testsupport::RunCommand("timeout 60 sh '" + d + "/run.sh'");
    ASSERT_EQ(r.status, 0) << r.err;
    // The failing request is logged and answered with nothing; the next one is answered.
    EXPECT_EQ(testsupport::ReadFile(dir / "answer.out"),
              ToHex(Packed(Header(-1, 5) + Struct({{0, Bool(true)}, {1, Int(23)}}))) + "\n");
    EXPECT_NE(testsupport::ReadFile(dir / "game.err").find("request failed: "), std::string::npos);
    EXPECT_NE(testsupport::ReadFile(dir / "game.err").find("no digging at 8"), std::string::npos);
    std::string lonely = testsupport::ReadFile(dir / "lonely.out");
    EXPECT_NE(lonely.find("--schema requires --script"), std::string::npos) << lonely;
}

}  // namespace
