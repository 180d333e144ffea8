// docs/getting-started.md, run: every block of it in order in an empty folder, so the guide cannot go
// stale. Blocks are files (```lua file=PATH```), commands (```sh```) or a command's expected output
// (```text output```: its lines, in order, among what the commands before it printed).
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

using testsupport::TempDir;

namespace {

struct Block {
    std::string info;  // what follows the opening fence
    std::string body;
    int line;  // of the opening fence, for messages
};

std::vector<Block> Blocks(const std::string& markdown) {
    std::vector<Block> out;
    std::istringstream in(markdown);
    std::string line;
    Block* open = nullptr;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.rfind("```", 0) == 0) {
            if (open) {
                open = nullptr;
            } else {
                out.push_back({line.substr(3), "", n});
                open = &out.back();
            }
        } else if (open) {
            open->body += line + "\n";
        }
    }
    return out;
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The guide puts "$LARKMOOR/build/dev" on the PATH, LARKMOOR being the source folder it starts in: the
// test starts it in a folder of its own whose build/dev/larkmoor is the CLI under test, its runs headless
// (60 frames unless the block says), and whose examples are the repository's.
const char* kWrapper = R"(#!/bin/sh
if [ "$1" = run ]; then
  shift
  case " $* " in
    *" --frames "*) set -- run --headless "$@" ;;
    *) set -- run --headless --frames 60 "$@" ;;
  esac
fi
# A server the guide starts is stopped by the test when the guide is done, also when a block fails.
if [ "$1" = serve ]; then echo $$ >> "$GUIDE_PIDS"; fi
exec "$GUIDE_CLI" "$@"
)";

const char* kPrelude = "set -e\n";

TEST(GettingStarted, EveryBlockOfTheGuideRunsAndPrintsWhatItShows) {
    const auto blocks = Blocks(testsupport::ReadFile(std::string(LARKMOOR_SOURCE_DIR) + "/docs/getting-started.md"));
    ASSERT_GT(blocks.size(), 20u);
    TempDir home, outputs, source;
    testsupport::WriteFile(source / "build/dev/larkmoor", kWrapper);
    std::filesystem::permissions(source / "build/dev/larkmoor", std::filesystem::perms::owner_all);
    std::filesystem::create_directory_symlink(std::string(LARKMOOR_SOURCE_DIR) + "/examples", source / "examples");
    std::string script = kPrelude;
    struct Expected {
        int line;
        size_t command;  // the sh block whose output it is
        std::vector<std::string> lines;
    };
    std::vector<Expected> expected;
    size_t commands = 0;
    for (const auto& b : blocks) {
        std::istringstream words(b.info);
        std::string lang, what;
        words >> lang >> what;
        if (what.rfind("file=", 0) == 0) {
            const std::string path = what.substr(5);
            script +=
                "mkdir -p \"$(dirname '" + path + "')\"\ncat > '" + path + "' <<'GUIDE_EOF'\n" + b.body + "GUIDE_EOF\n";
        } else if (lang == "sh" && what.empty()) {
            const std::string out = (outputs / std::to_string(commands)).string();
            script += "echo " + std::to_string(b.line) + " > '" + (outputs / "at").string() + "'\n{\n" + b.body +
                      "} > '" + out + "' 2>&1\n";
            ++commands;
        } else if (lang == "text" && what == "output") {
            ASSERT_GT(commands, 0u) << "line " << b.line << ": an output before any command";
            Expected e{b.line, commands - 1, {}};
            std::istringstream lines(b.body);
            for (std::string l; std::getline(lines, l);) e.lines.push_back(Trim(l));
            expected.push_back(e);
        } else {
            ADD_FAILURE() << "line " << b.line << ": a block the guide's test cannot run: ```" << b.info;
        }
    }
    testsupport::WriteFile(outputs / "guide.sh", script);
    const auto r = testsupport::RunCommand("cd '" + source.str() + "' && HOME='" + home.str() + "' GUIDE_PIDS='" +
                                           (outputs / "pids").string() + "' GUIDE_CLI='" +
                                           std::filesystem::absolute(testsupport::CliPath()).string() + "' sh '" +
                                           (outputs / "guide.sh").string() + "'");
    std::error_code ec;
    if (std::filesystem::exists(outputs / "pids", ec)) {
        std::istringstream pids(testsupport::ReadFile(outputs / "pids"));
        for (pid_t pid; pids >> pid;) ::kill(pid, SIGTERM);
    }
    ASSERT_EQ(r.status, 0) << "the block at line " << testsupport::ReadFile(outputs / "at") << "failed:\n"
                           << testsupport::ReadFile(outputs / std::to_string(commands - 1)) << r.err;
    for (const auto& e : expected) {
        const std::string printed = testsupport::ReadFile(outputs / std::to_string(e.command));
        std::istringstream lines(printed);
        std::vector<std::string> got;
        for (std::string l; std::getline(lines, l);) got.push_back(Trim(l));
        size_t at = 0;
        for (const auto& want : e.lines) {
            while (at < got.size() && got[at] != want) ++at;
            EXPECT_LT(at, got.size()) << "line " << e.line << ": \"" << want << "\" not printed (in order):\n"
                                      << printed;
            if (at < got.size()) ++at;
        }
    }
}

}  // namespace
