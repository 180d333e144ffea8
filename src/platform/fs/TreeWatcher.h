// Changes under folder trees, as the operating system reports them (inotify on Linux): for a
// development run that restarts its scripts when their sources change. Polled; nothing blocks.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform::fs {

class TreeWatcher {
public:
    // Watches every folder under each root, and the folders made there later. A root that is not a
    // folder throws FileError; a folder the system will not watch (its watch limit) is one warning in
    // `warnings`.
    explicit TreeWatcher(const std::vector<std::string>& roots);
    ~TreeWatcher();
    TreeWatcher(const TreeWatcher&) = delete;
    TreeWatcher& operator=(const TreeWatcher&) = delete;

    struct Change {
        size_t root;       // index into the roots given
        std::string path;  // relative to that root, '/'-separated; empty: anything (events were lost)
    };
    // What changed since the last call (files written and closed, created, removed, moved in or
    // out; folders made or removed), in the order reported, repeats included.
    std::vector<Change> Poll();

    // What could not be watched.
    const std::vector<std::string>& warnings() const { return warnings_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::string> warnings_;
};

}  // namespace platform::fs
