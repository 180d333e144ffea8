// A program started as a second process, with its arguments as they are (no shell), and polled for
// its end so that the caller's frames never wait on it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform::process {

class ChildProcess {
public:
    // Starts `program` with `arguments` (argv[1] on), standard input, output and error shared with
    // this process. Throws std::runtime_error naming the program and the reason when it cannot start.
    static std::unique_ptr<ChildProcess> Start(const std::string& program, const std::vector<std::string>& arguments);
    // A child still running is left running (it is the user's to close); its end is no longer seen.
    ~ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Whether it still runs; never blocks. Once it has ended, exitStatus() says how.
    bool Running();
    // The exit status; 128 + the signal's number when a signal ended it; none while it runs.
    std::optional<int> exitStatus() const { return status_; }
    // Waits for the end at most `seconds` (polling), then asks it to stop (SIGTERM) and waits for
    // that. For the end of a run that has nobody to close the child's window.
    int WaitOrStop(double seconds);
    pid_t pid() const { return pid_; }

private:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    bool Reap(bool block);
    pid_t pid_;
    std::optional<int> status_;
};

// The path of the running program, to start another copy of it.
std::string CurrentExecutable();

}  // namespace platform::process
