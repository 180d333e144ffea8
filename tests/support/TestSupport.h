// Fixtures shared by the test programs: temporary folders, file helpers and the CLI's path.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform::lua {
class State;
}

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& rel) const { return path_ / rel; }

private:
    std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, const std::string& content);
std::string ReadFile(const std::filesystem::path& path);

// Evaluates a Lua expression in `lua` and returns its tostring() form ("" for a nil-like failure).
std::string EvalLua(platform::lua::State& lua, const std::string& expr);
// Runs `code` in `lua` and returns the script error it raised, or "no error".
std::string LuaError(platform::lua::State& lua, const std::string& code);

// Succeeds when each of `lines` stands in `text` after the one before it.
::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& lines);

// `path` as one word of a /bin/sh command line.
std::string Quote(const std::filesystem::path& path);

// Path of the larkmoor executable built with the tests.
std::string CliPath();

struct ProcessResult {
    int status = -1;
    std::string out;
    std::string err;
};
// Runs a command line through /bin/sh, capturing standard output and standard error.
ProcessResult RunCommand(const std::string& commandLine);

// Runs `body` in a child process that may map at most `extraMiB` more than this process has now and
// lives at most `seconds`; returns its result, 125 when it threw, or 128 + the signal that ended it
// (SIGALRM when it ran out of time; an allocation past the limit aborts it). A hostile input that makes the code
// allocate without bound or block shows as a failing child instead of a swapping or hanging test.
int RunBounded(const std::function<int()>& body, size_t extraMiB, unsigned seconds);

}  // namespace testsupport
