// A child process whose output the test reads from files: start, waits on its lines, its end.
#include "LoggedProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "TestSupport.h"

namespace testsupport {
namespace {

constexpr auto kPollEvery = std::chrono::milliseconds(10);

std::string ReadIfThere(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec) ? ReadFile(path) : std::string();
}

}  // namespace

LoggedProcess::LoggedProcess(const std::vector<std::string>& argv, const std::filesystem::path& logs)
    : out_((logs / "out").string()), err_((logs / "err").string()) {
    // Everything the child needs is made before the fork: after it, only calls that are safe there.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = out >= 0 && err >= 0 ? ::fork() : -1;
    if (pid_ == 0) {
        if (::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) _exit(127);
        ::execv(args[0], args.data());
        _exit(127);
    }
    if (out >= 0) ::close(out);
    if (err >= 0) ::close(err);
    if (pid_ < 0) ADD_FAILURE() << "cannot start " << argv.at(0);
}

LoggedProcess::~LoggedProcess() {
    if (pid_ > 0 && status_ < 0) {
        ::kill(pid_, SIGKILL);
        Reap(true);
    }
}

std::string LoggedProcess::out() const { return ReadIfThere(out_); }
std::string LoggedProcess::err() const { return ReadIfThere(err_); }

bool LoggedProcess::Reap(bool block) {
    if (status_ >= 0) return true;
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, block ? 0 : WNOHANG) != pid_) return false;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

size_t LoggedProcess::Await(Stream stream, const std::string& text, size_t from) {
    for (int i = 0; i < 6000; ++i) {
        // Whether it had ended is asked first, so that what it wrote last is read.
        const bool ended = Reap(false);
        const std::string s = stream == Stream::Err ? err() : out();
        if (size_t at = s.find(text, from); at != std::string::npos) return at + text.size();
        if (ended) break;
        std::this_thread::sleep_for(kPollEvery);
    }
    ADD_FAILURE() << "no \"" << text << "\"\nout:\n" << out() << "\nerr:\n" << err();
    return std::string::npos;
}

int LoggedProcess::Port(const std::string& pattern, double seconds) {
    const std::regex re(pattern);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        const bool ended = Reap(false);
        const std::string s = out();
        if (std::smatch m; std::regex_search(s, m, re) && m.size() > 1) return std::stoi(m[1]);
        if (ended) break;
        std::this_thread::sleep_for(kPollEvery);
    } while (std::chrono::steady_clock::now() < end);
    return 0;
}

int LoggedProcess::Wait(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!Reap(false) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(kPollEvery);
    return status_;
}

int LoggedProcess::Stop(double seconds) {
    if (pid_ > 0 && status_ < 0) ::kill(pid_, SIGTERM);
    return Wait(seconds);
}

}  // namespace testsupport
