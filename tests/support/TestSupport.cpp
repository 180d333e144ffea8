// Shared test helpers: temporary folders, files, Lua evaluation and running the command line.
#include "TestSupport.h"

#include "platform/lua/LuaState.h"
#include "platform/lua/ScriptError.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (int i = 0; i < 100; ++i) {
        auto candidate = base / ("larkmoor-test-" + std::to_string(rd()));
        // False means the name is already taken, so another is tried; other failures throw.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary);
    f << content;
    if (!f) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + path.string());
    std::stringstream ss;
    // An empty file sets the fail bit on `ss`, but str() still gives "".
    ss << f.rdbuf();
    return ss.str();
}

std::string EvalLua(platform::lua::State& lua, const std::string& expr) {
    lua.DoString("__probe = tostring(" + expr + ")", "probe");
    lua_getglobal(lua.L(), "__probe");
    const char* text = lua_tostring(lua.L(), -1);
    // Copied before the pop, as Lua may free the string once it is off the stack.
    std::string r = text ? text : "";
    lua_pop(lua.L(), 1);
    return r;
}

std::string LuaError(platform::lua::State& lua, const std::string& code) {
    try {
        lua.DoString(code, "t");
    } catch (const platform::lua::ScriptError& e) {
        return e.what();
    }
    return "no error";
}

::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const auto& l : lines) {
        const size_t found = text.find(l, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "missing (in this order) \"" << l << "\" in\n" << text;
        at = found + l.size();
    }
    return ::testing::AssertionSuccess();
}

std::string Quote(const std::filesystem::path& path) {
    std::string out = "'";
    for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string CliPath() {
    const char* env = std::getenv("LARKMOOR_CLI");
    if (env && *env) return env;
    return "build/dev/larkmoor";
}

// The shell parses commandLine as it stands, so callers quote their own arguments.
ProcessResult RunCommand(const std::string& commandLine) {
    TempDir tmp;
    auto outPath = tmp / "out";
    auto errPath = tmp / "err";
    std::string full = commandLine + " >'" + outPath.string() + "' 2>'" + errPath.string() + "' </dev/null";
    ProcessResult r;
    int raw = std::system(full.c_str());
    // A signal is reported the shell's way: exit code 3 stays 3, signal 9 gives 137.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    return r;
}

int RunBounded(const std::function<int()>& body, size_t extraMiB, unsigned seconds) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::alarm(seconds);
        // The address space mapped now (a sanitizer's shadow included), plus the allowance.
        size_t pages = 0;
        if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%zu", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(extraMiB) << 20);
        const struct rlimit r { limit, limit };
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &r) != 0) ::_exit(126);
        int rc = 125;  // what escaped `body` is the failure itself
        try {
            rc = body();
        } catch (...) {
        }
        ::_exit(rc);  // no exit handlers: they belong to the parent
    }
    int raw = 0;
    while (::waitpid(child, &raw, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

}  // namespace testsupport
