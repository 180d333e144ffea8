// The desktop URL opener (a child process without a shell) and the desktop review flow.
#include "platform/services/desktop/DesktopStore.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "platform/services/desktop/Deferred.h"

// Opens addresses by starting a program found on PATH, and imitates an in-app review flow. Opening
// runs in order through checking the address, finding the program, spawning it with this process's
// environment and waiting for it on a detached thread; failures end in a log line, since the
// caller gets no result. The review methods instead return an operation at once and complete it
// through RunNextFrame, with error code 1 where the QA text asks for a failure.
extern char** environ;

namespace platform::services {
namespace {
// The opener's full path on PATH, or "".
std::string FindOnPath(const std::string& program) {
    if (program.empty()) return "";
    // A name with a slash is taken as a path and not searched for, as a shell would do.
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : "";
    const char* path = std::getenv("PATH");  // NOLINT(concurrency-mt-unsafe): main thread only
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // Empty entries, which shells read as the current directory, are skipped: "/a::/b" tries
        // only /a and /b.
        if (dir.empty()) continue;
        std::string candidate = dir + "/" + program;
        // Directories can pass the X_OK test too, hence the second check.
        if (access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate)) return candidate;
    }
    return "";
}
}  // namespace

bool IsOpenableUrl(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
        char c = url[i];
        bool ok = std::isalpha(static_cast<unsigned char>(c)) ||
                  (i > 0 && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
    }
    // The bytes are read as unsigned so that UTF-8 bytes from 0x80 up pass; as negative chars they
    // would count as control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

void DesktopUrlOpener::OpenUrl(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        EngineLog::Warning("store: refused to open an address that is not a plain URL");
        return;
    }
    std::string program = FindOnPath(opener_);
    if (program.empty()) {
        EngineLog::Info("store: would open " + url + " (no " + (opener_.empty() ? "URL opener" : opener_) + " found)");
        return;
    }
    // The list must end with a null pointer. The casts only satisfy the C signature.
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so rc and not errno goes into the message.
    int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        EngineLog::Warning("store: cannot start " + program + ": " + std::system_category().message(rc));
        return;
    }
    EngineLog::Info("store: opening " + url);
    // Reaped off the main thread: an opener that waits for its browser must not stall a frame.
    std::thread([pid, program, url] {
        int status = 0;
        // A signal may interrupt the wait, which is then repeated; without a completed wait the
        // finished child would stay behind as a zombie.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // The exit code is meaningful only after a normal exit, so a child ended by a signal is
        // tested first and also counts as a failure.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            EngineLog::Warning("store: " + program + " could not open " + url);
    }).detach();
}

DesktopReview::DesktopReview(const std::string& qa) {
    if (qa.empty()) return;
    if (qa == "fail:request")
        failRequest_ = true;
    else if (qa == "fail:launch")
        failLaunch_ = true;
    else
        throw std::invalid_argument("unknown review QA setting '" + qa + "' (fail:request or fail:launch)");
}

AsyncOp<ReviewFlowRequest> DesktopReview::RequestReviewFlow() {
    AsyncOp<ReviewFlowRequest> op;
    // The flag is copied so that the deferred callback does not touch this object.
    bool fail = failRequest_;
    RunNextFrame(
        [op, fail] {
            ReviewFlowRequest r;
            if (fail)
                r.errorCode = 1;
            else
                r.info = std::make_shared<ReviewInfo>(ReviewInfo{"desktop"});
            op.Complete(r);
        },
        weak_from_this());
    return op;
}

AsyncOp<int> DesktopReview::LaunchReviewFlow(const std::shared_ptr<ReviewInfo>& info) {
    AsyncOp<int> op;
    // A null info fails with code 1 even without a QA setting, and no prompt is logged.
    bool fail = failLaunch_ || !info;
    if (!fail) EngineLog::Info("review: the in-app review prompt is shown");
    RunNextFrame([op, fail] { op.Complete(fail ? 1 : 0); }, weak_from_this());
    return op;
}

}  // namespace platform::services
