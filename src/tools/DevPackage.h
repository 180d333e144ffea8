// Development mode's packaged folder: the author's script (and resource) folders packed at start into
// a fresh folder under the data folder, which the host boots from like any other and which is removed
// when the run ends. With watching on, a change of the sources is packed again once the changes have
// settled, for the run to restart its scripts on.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fs/TreeWatcher.h"

class DevPackage {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Changes that follow each other within this time are packed together.
    static constexpr std::chrono::milliseconds kSettle{100};
    // Changes that never stop are packed this long after the first of them.
    static constexpr std::chrono::milliseconds kMaxWait{1000};

    // Packs the folders into `<data>/.dev-packaged-<pid>`; throws std::runtime_error naming what is
    // wrong (a folder missing, a file the packer refuses).
    DevPackage(std::string scripts, std::string res, const std::string& data, bool abEncrypt);
    ~DevPackage();
    DevPackage(const DevPackage&) = delete;
    DevPackage& operator=(const DevPackage&) = delete;
    const std::string& dir() const { return dir_; }

    // Starts watching both folders; warnings (folders the system will not watch) go to `warn`.
    void Watch(const std::function<void(const std::string&)>& warn, Clock clock = {});

    struct Changes {
        enum class Result { Unchanged, Packed, Failed } result = Result::Unchanged;
        std::string changed;  // which files, relative to their folder ("game/rules.lua and 2 more")
        std::string why;      // Failed: what the packer said
    };
    // Once changes have settled, packs the sources aside (`<dir>.next`): what runs stays untouched.
    Changes PollChanges();
    // Puts what PollChanges packed in place of dir().
    void Commit();

private:
    // Packs the scripts and, when asked, the resources into `out`; the resources not packed again are
    // linked from what runs.
    void PackInto(const std::string& out, bool res) const;
    void Remove(const std::string& dir) const;

    std::string scripts_, res_, dir_;
    bool abEncrypt_;
    std::unique_ptr<platform::fs::TreeWatcher> watcher_;
    Clock clock_;
    std::vector<std::string> pending_;  // what changed, relative to its folder
    bool resChanged_ = false;
    std::chrono::steady_clock::time_point first_, last_;
    bool staged_ = false;
};
