// `larkmoor run --scripts DIR --watch` as a process: an edit restarts the scripts in the same process
// (the old ones' quit path first), a syntax error shows and keeps watching, the next good save runs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>
#include <thread>

#include "TestSupport.h"

using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// A child process whose standard output and error go to files, read as they grow.
class Child {
public:
    explicit Child(const std::vector<std::string>& args, const TempDir& logs)
        : out_((logs / "out").string()), err_((logs / "err").string()) {
        pid_ = ::fork();
        if (pid_ == 0) {
            if (!std::freopen(out_.c_str(), "w", stdout) || !std::freopen(err_.c_str(), "w", stderr)) _exit(127);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~Child() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    std::string out() const { return Read(out_); }
    std::string err() const { return Read(err_); }
    // Waits (bounded) until `text` is in the output, counting from `from`; returns where it ends.
    size_t Await(bool stderrToo, const std::string& text, size_t from = 0) const {
        for (int i = 0; i < 6000; ++i) {
            const std::string s = stderrToo ? err() : out();
            if (size_t at = s.find(text, from); at != std::string::npos) return at + text.size();
            if (exited_) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "no \"" << text << "\"\nout:\n" << out() << "\nerr:\n" << err();
        return std::string::npos;
    }
    // Waits (bounded) for the exit; its status, or -1.
    int Wait() {
        int status = 0;
        for (int i = 0; i < 6000; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    static std::string Read(const std::string& path) {
        std::error_code ec;
        return std::filesystem::exists(path, ec) ? testsupport::ReadFile(path) : "";
    }
    std::string out_, err_;
    pid_t pid_ = -1;
    bool exited_ = false;
};

const char* kMain = R"(local words = require "game/words"
function GetContainer() return nil end
function Main() print("main " .. words.word); if words.last then Host.Application.Quit() end end
function MainSaveData() print("save " .. words.word) end
function MainQuit() print("quit " .. words.word) end
)";

TEST(WatchRun, AnEditRestartsTheScriptsInTheSameProcessAndASyntaxErrorKeepsWatching) {
    TempDir src, data, logs;
    WriteFile(src / "main.lua", kMain);
    WriteFile(src / "game/words.lua", "return { word = 'ammonite' }");
    Child run({testsupport::CliPath(), "run", "--headless", "--fps", "60", "--strict", "--scripts", src.str(), "--data",
               data.str(), "--app-data", (data / "app").string(), "--watch"},
              logs);
    size_t at = run.Await(false, "main ammonite\n");

    WriteFile(src / "game/words.lua", "return { word = 'belemnite' }");
    at = run.Await(false, "save ammonite\nquit ammonite\nmain belemnite\n", at);
    run.Await(true, "reload: game/words.lua changed");

    WriteFile(src / "game/words.lua", "return { word = = 'x' }");
    size_t errAt = run.Await(true, "boot failed: game/words.lua:1: unexpected symbol near '='");
    run.Await(true, "reload: the new scripts did not boot; watching for the next save", errAt);

    WriteFile(src / "game/words.lua", "return { word = 'crinoid', last = true }");
    run.Await(false, "save belemnite\nquit belemnite\nmain crinoid\n", at);
    // The failed boot on the way counts: --strict makes it the exit status.
    EXPECT_EQ(run.Wait(), 3) << run.err();
    EXPECT_EQ(run.err().find("Sanitizer"), std::string::npos) << run.err();
    // The packaged folder and its staging go with the run.
    for (auto& entry : std::filesystem::directory_iterator(data.path()))
        EXPECT_EQ(entry.path().filename().string().find(".dev-packaged"), std::string::npos) << entry.path();
}

TEST(WatchRun, WatchingNeedsTheScriptsFolder) {
    auto r = testsupport::RunCommand(testsupport::CliPath() + " run --headless --frames 1 --watch");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("--watch requires --scripts"), std::string::npos) << r.err;
}

}  // namespace
