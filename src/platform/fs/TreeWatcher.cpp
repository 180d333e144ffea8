// Folder trees watched through inotify: one watch a folder, added as folders appear.
#include "platform/fs/TreeWatcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <filesystem>
#include <unordered_map>

#include "platform/fs/Files.h"

namespace platform::fs {

namespace stdfs = std::filesystem;

namespace {
constexpr uint32_t kEvents =
    IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
}  // namespace

struct TreeWatcher::Impl {
    int fd = -1;
    struct Watch {
        size_t root;
        std::string relative;  // of the folder, "" for the root itself
    };
    std::unordered_map<int, Watch> watches;
    std::vector<std::string> roots;

    void Add(size_t root, const std::string& relative, std::vector<std::string>& warnings) {
        const std::string path = relative.empty() ? roots[root] : roots[root] + "/" + relative;
        const int wd = inotify_add_watch(fd, path.c_str(), kEvents | IN_ONLYDIR);
        if (wd < 0) {
            warnings.push_back("cannot watch " + path + " (" + std::generic_category().message(errno) + ")");
            return;
        }
        watches[wd] = {root, relative};
        // Folders inside, including those made before the watch above was in place.
        std::error_code ec;
        for (stdfs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            if (it->is_directory(typeError) && !it->is_symlink(typeError))
                Add(root, (relative.empty() ? "" : relative + "/") + it->path().filename().string(), warnings);
        }
    }
};

TreeWatcher::TreeWatcher(const std::vector<std::string>& roots) : impl_(std::make_unique<Impl>()) {
    for (const auto& r : roots) {
        std::error_code ec;
        if (!stdfs::is_directory(r, ec)) throw FileError(r + ": not a folder to watch");
    }
    impl_->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (impl_->fd < 0)
        throw FileError(std::string("cannot watch folders (") + std::generic_category().message(errno) + ")");
    impl_->roots = roots;
    for (size_t i = 0; i < roots.size(); ++i) impl_->Add(i, "", warnings_);
}

TreeWatcher::~TreeWatcher() {
    if (impl_->fd >= 0) ::close(impl_->fd);
}

std::vector<TreeWatcher::Change> TreeWatcher::Poll() {
    std::vector<Change> out;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(impl_->fd, buffer, sizeof buffer);
        if (n <= 0) break;  // EAGAIN: nothing more for now
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                // Events were lost: whatever they said, everything may have changed.
                for (size_t r = 0; r < impl_->roots.size(); ++r) out.push_back({r, ""});
                continue;
            }
            auto w = impl_->watches.find(e->wd);
            if (w == impl_->watches.end()) continue;
            const Impl::Watch watch = w->second;
            if (e->mask & IN_IGNORED) {
                impl_->watches.erase(w);
                continue;
            }
            const std::string name = e->len > 0 ? std::string(e->name) : std::string();
            const std::string relative =
                watch.relative.empty() ? name : (name.empty() ? watch.relative : watch.relative + "/" + name);
            out.push_back({watch.root, relative});
            // A folder made (or moved in) is watched from now on; what was put in it before the watch
            // was in place is reported as changed.
            if ((e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO))) {
                impl_->Add(watch.root, relative, warnings_);
                const stdfs::path folder = stdfs::path(impl_->roots[watch.root]) / relative;
                std::error_code ec;
                for (stdfs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
                    out.push_back(
                        {watch.root, relative + "/" + it->path().lexically_relative(folder).generic_string()});
            }
        }
    }
    return out;
}

}  // namespace platform::fs
