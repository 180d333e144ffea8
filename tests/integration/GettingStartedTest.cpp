// docs/getting-started.md, run: every block of it in order in an empty folder, so the guide cannot go
// stale. Blocks are files (```lua file=PATH```), commands (```sh```) or a command's expected output
// (```text output```: its lines, in order, among what the commands before it printed).
#include <gtest/gtest.h>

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

// `larkmoor` is the CLI under test; its runs are headless, 60 frames unless the block says.
const char* kPrelude = R"(set -e
larkmoor() {
  if [ "$1" = run ]; then
    shift
    case " $* " in
      *" --frames "*) set -- run --headless "$@" ;;
      *) set -- run --headless --frames 60 "$@" ;;
    esac
  fi
  "$GUIDE_CLI" "$@"
}
)";

TEST(GettingStarted, EveryBlockOfTheGuideRunsAndPrintsWhatItShows) {
    const auto blocks = Blocks(testsupport::ReadFile(std::string(LARKMOOR_SOURCE_DIR) + "/docs/getting-started.md"));
    ASSERT_GT(blocks.size(), 20u);
    TempDir home, outputs;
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
    const auto r = testsupport::RunCommand("HOME='" + home.str() + "' GUIDE_CLI='" + testsupport::CliPath() + "' sh '" +
                                           (outputs / "guide.sh").string() + "'");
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
