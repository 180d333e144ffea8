// A loaded bundle: its archive opened in memory, entries read, loads on a reader thread.
#include "platform/bundle/AssetBundle.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/bundle/AssetBuffers.h"
#include "platform/bundle/ZipReader.h"
#include "platform/engine/Dispatcher.h"
#include "platform/engine/EngineLog.h"
#include "platform/fs/Files.h"

namespace platform {
namespace {
// A damaged entry may claim any size; reading stops here rather than exhausting memory.
constexpr uint64_t kMaxEntrySize = 512ull << 20;

void Report(const std::string& reason, std::string* error) {
    if (error)
        *error = reason;
    else
        EngineLog::Warning(reason);
}
}  // namespace

AssetBundlePtr AssetBundle::LoadFromFile(const std::string& path, uint64_t offset, std::string* error) {
    // Bounded like any resource file: a FIFO in a bundle's place would block the reader, a huge file
    // exhaust memory.
    std::string bytes = buffers::Take(0);
    try {
        fs::ReadAll(path, bytes, fs::kMaxResourceBytes);
    } catch (const fs::FileError& e) {
        Report(std::string("bundle ") + e.what(), error);
        return nullptr;
    }
    return LoadFromMemory(std::move(bytes), offset, path, error);
}

AssetBundlePtr AssetBundle::LoadFromMemory(std::string bytes, uint64_t offset, std::string name, std::string* error) {
    auto fail = [&](const std::string& why) -> AssetBundlePtr {
        Report("bundle " + name + " at offset " + std::to_string(offset) + ": " + why, error);
        return nullptr;
    };
    if (offset > bytes.size()) return fail("the file is shorter than the offset");
    const size_t start = static_cast<size_t>(offset);
    // The archive must begin exactly at the offset: a reader that tolerated leading bytes would
    // open a bundle read at the wrong offset.
    static const char kLocalHeader[] = {'P', 'K', 3, 4};
    if (bytes.size() - start < sizeof kLocalHeader || std::memcmp(bytes.data() + start, kLocalHeader, 4) != 0)
        return fail("no archive starts here");

    AssetBundlePtr b(new AssetBundle());
    b->name_ = std::move(name);
    b->bytes_ = std::move(bytes);
    std::string why;
    b->archive_ = ZipReader::Open(b->bytes_.data() + start, b->bytes_.size() - start, why);
    if (!b->archive_) {
        name = b->name_;
        return fail("not a readable archive: " + why);
    }
    return b;
}

AssetBundle::~AssetBundle() {
    archive_.reset();
    buffers::GiveBack(std::move(bytes_));
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    if (!archive_) return {};
    return archive_->Names();
}

bool AssetBundle::Contains(const std::string& entry) const { return archive_ && archive_->Contains(entry); }

std::optional<std::string> AssetBundle::ReadEntry(const std::string& entry, std::string* error) const {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (!archive_) return fail("bundle " + name_ + " is unloaded");
    if (!archive_->Contains(entry)) return fail("bundle " + name_ + " has no entry " + entry);
    // A kept buffer: whoever is done with the bytes may give it back.
    std::string out = buffers::Take(static_cast<size_t>(std::min(archive_->ClaimedSize(entry), kMaxEntrySize)));
    std::string why;
    if (!archive_->Read(entry, out, kMaxEntrySize, why)) {
        buffers::GiveBack(std::move(out));
        return fail("bundle " + name_ + ", entry " + entry + ": " + why);
    }
    return out;
}

std::string AssetBundle::EntrySource(const std::string& entry) const {
    if (!archive_) return {};
    std::string source = archive_->Comment(entry);
    // It names a chunk in messages: a downloaded bundle must not put line breaks or escapes there.
    constexpr size_t kMaxSourcePath = 1024;
    if (source.size() > kMaxSourcePath) return {};
    for (unsigned char c : source)
        if (c < 0x20 || c == 0x7f) return {};
    return source;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    archive_.reset();
    buffers::GiveBack(std::move(bytes_));
    bytes_ = std::string();
    auto objects = std::move(loadedObjects_);
    loadedObjects_.clear();
    if (unloadAllLoadedObjects)
        for (auto& destroy : objects) destroy();
}

// Asynchronous reads: one reader thread, results handed to the main thread by the dispatcher.
namespace {
struct ReadJob {
    std::string path;
    uint64_t offset;
    AsyncOp<AssetBundlePtr> op;
};

class BundleReader {
public:
    BundleReader() {
        // The dispatcher must outlive this reader, whose thread still hands results to it.
        MainThreadDispatcher::Instance();
        thread_ = std::thread([this] { Run(); });
    }
    ~BundleReader() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void Submit(ReadJob job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

private:
    void Run() {
        for (;;) {
            ReadJob job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
                if (stop_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            AssetBundlePtr bundle = AssetBundle::LoadFromFile(job.path, job.offset);
            job.op.CompleteOnMainThread(std::move(bundle));
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<ReadJob> jobs_;
    bool stop_ = false;
    std::thread thread_;
};

BundleReader& Reader() {
    static BundleReader reader;
    return reader;
}

// Reads in flight by file and offset; touched on the main thread only.
std::map<std::pair<std::string, uint64_t>, AsyncOp<AssetBundlePtr>>& Pending() {
    static std::map<std::pair<std::string, uint64_t>, AsyncOp<AssetBundlePtr>> pending;
    return pending;
}
}  // namespace

AsyncOp<AssetBundlePtr> AssetBundle::LoadFromFileAsync(const std::string& path, uint64_t offset) {
    auto key = std::make_pair(path, offset);
    auto& pending = Pending();
    if (auto it = pending.find(key); it != pending.end()) return it->second;
    AsyncOp<AssetBundlePtr> op;
    pending.emplace(key, op);
    // Registered first, so the entry is gone before any waiter runs and may ask again.
    op.OnComplete([key](const AssetBundlePtr&) { Pending().erase(key); });
    Reader().Submit(ReadJob{path, offset, op});
    return op;
}

size_t AssetBundle::PendingReads() { return Pending().size(); }

}  // namespace platform
