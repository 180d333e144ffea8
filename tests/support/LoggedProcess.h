// A command run as a child process with its standard output and error in files, read as they grow:
// for tests of the command line's servers and of long runs.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class LoggedProcess {
public:
    enum class Stream { Out, Err };

    // Starts argv[0] (a path, no shell) with the rest as its arguments; its output goes to `logs`/out
    // and `logs`/err. A start that fails shows as an exit status of 127.
    LoggedProcess(const std::vector<std::string>& argv, const std::filesystem::path& logs);
    // A child still running is killed.
    ~LoggedProcess();
    LoggedProcess(const LoggedProcess&) = delete;
    LoggedProcess& operator=(const LoggedProcess&) = delete;

    pid_t pid() const { return pid_; }
    std::string out() const;
    std::string err() const;

    // Waits (bounded) until `text` is in the stream, counting from `from`; returns where it ends, or
    // npos with a test failure when it never comes (or the child ends first).
    size_t Await(Stream stream, const std::string& text, size_t from = 0);
    // Waits at most `seconds` for the standard output to match `pattern` (ECMAScript), whose first
    // group is a port; 0 when it does not come.
    int Port(const std::string& pattern, double seconds = 20);
    // Waits at most `seconds` for the end: its exit status, or 128 + the signal that ended it; -1
    // while it still runs.
    int Wait(double seconds = 60);
    // SIGTERM, then Wait(seconds).
    int Stop(double seconds = 20);

private:
    bool Reap(bool block);

    std::string out_, err_;
    pid_t pid_ = -1;
    int status_ = -1;  // once ended
};

}  // namespace testsupport
