// Development mode's packaged folder: packed at start, packed again aside when the sources change.
#include "tools/DevPackage.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "config/CommonConfigs.h"
#include "platform/fs/Files.h"
#include "tools/Packer.h"

namespace fs = std::filesystem;

namespace {

// Editors' own files beside the sources (swap files, backups, hidden temporaries) change nothing.
bool EditorLeftover(const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    return name.empty() || name[0] == '.' || name.back() == '~' || name == "4913" || name.ends_with(".swp") ||
           name.ends_with(".swx");
}

// Whether a change under the scripts folder can change what is packed: a Lua file, or a folder
// (removed or moved, with whatever files it held).
bool ScriptsChange(const std::string& path) {
    if (path.empty()) return true;
    return path.ends_with(".lua") || fs::path(path).extension().empty();
}

}  // namespace

DevPackage::DevPackage(std::string scripts, std::string res, const std::string& data, bool abEncrypt)
    : scripts_(std::move(scripts)), res_(std::move(res)), abEncrypt_(abEncrypt) {
    if (!fs::is_directory(scripts_)) throw std::runtime_error("--scripts " + scripts_ + ": not a folder");
    if (!res_.empty() && !fs::is_directory(res_)) throw std::runtime_error("--res " + res_ + ": not a folder");
    // One folder per process, so two runs on one data folder do not pack over each other.
    dir_ = (fs::path(data) / (".dev-packaged-" + std::to_string(::getpid()))).string();
    Remove(dir_);
    try {
        PackInto(dir_, true);
    } catch (...) {
        Remove(dir_);
        throw;
    }
}

DevPackage::~DevPackage() {
    Remove(dir_);
    Remove(dir_ + ".next");
}

void DevPackage::Remove(const std::string& dir) const {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

void DevPackage::PackInto(const std::string& out, bool res) const {
    PackOptions o;
    o.scriptsDir = scripts_;
    if (res) o.resDir = res_;
    o.outDir = out;
    o.abEncrypt = abEncrypt_;
    o.platformName = CommonConfigs::platformName;
    if (const fs::path running = fs::path(dir_) / o.platformName; o.resDir.empty() && fs::exists(running)) {
        // Unchanged resources are the running folder's files, linked: nothing is read or written again.
        fs::create_directories(out);
        fs::copy(running, fs::path(out) / o.platformName,
                 fs::copy_options::recursive | fs::copy_options::create_hard_links);
    }
    Packer::Pack(o);
    // The launcher's first run copies package.json; the author's folders have none to give, and the
    // host reads nothing in it.
    platform::fs::WriteAtomic((fs::path(out) / "package.json").string(), "{}\n");
}

void DevPackage::Watch(const std::function<void(const std::string&)>& warn, Clock clock) {
    std::vector<std::string> roots{scripts_};
    if (!res_.empty()) roots.push_back(res_);
    watcher_ = std::make_unique<platform::fs::TreeWatcher>(roots);
    for (const auto& w : watcher_->warnings()) warn(w);
    clock_ = clock ? std::move(clock) : Clock(&std::chrono::steady_clock::now);
}

DevPackage::Changes DevPackage::PollChanges() {
    Changes poll;
    if (!watcher_) return poll;
    const auto now = clock_();
    for (const auto& change : watcher_->Poll()) {
        const bool script = change.root == 0;
        if (!change.path.empty() && EditorLeftover(change.path)) continue;
        if (script && !ScriptsChange(change.path)) continue;
        if (!script) resChanged_ = true;
        const std::string name =
            change.path.empty() ? std::string(script ? "the scripts" : "the resources") : change.path;
        if (pending_.empty()) first_ = now;
        if (std::find(pending_.begin(), pending_.end(), name) == pending_.end()) pending_.push_back(name);
        last_ = now;
    }
    if (pending_.empty() || (now - last_ < kSettle && now - first_ < kMaxWait)) return poll;

    poll.changed = pending_.front();
    if (pending_.size() > 1) poll.changed += " and " + std::to_string(pending_.size() - 1) + " more";
    // The scripts are packed every time (all of them take a few milliseconds); the resources when
    // they changed.
    const bool res = resChanged_ && !res_.empty();
    pending_.clear();
    resChanged_ = false;
    // Packed aside: what runs stays whole whatever the packer finds.
    const std::string next = dir_ + ".next";
    Remove(next);
    try {
        PackInto(next, res);
        staged_ = true;
        poll.result = Changes::Result::Packed;
    } catch (const std::exception& e) {
        Remove(next);
        poll.result = Changes::Result::Failed;
        poll.why = e.what();
    }
    return poll;
}

void DevPackage::Commit() {
    if (!staged_) return;
    staged_ = false;
    const std::string old = dir_ + ".old";
    Remove(old);
    fs::rename(dir_, old);
    fs::rename(dir_ + ".next", dir_);
    Remove(old);
}
