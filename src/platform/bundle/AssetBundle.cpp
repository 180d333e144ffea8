#include "platform/bundle/AssetBundle.h"

#include <zip.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/bundle/AssetBuffers.h"
#include "platform/bundle/ZipLock.h"
#include "platform/engine/Dispatcher.h"
#include "platform/engine/EngineLog.h"

namespace platform {
namespace {
// A damaged entry may claim any size; reading stops here rather than exhausting memory.
constexpr uint64_t kMaxEntrySize = 512ull << 20;

bool ReadWholeFile(const std::string& path, std::string& out, std::string& error) {
    // One read into a buffer of the file's size: bundles can be large, and copies show in load times.
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) {
        error = "cannot open the file";
        return false;
    }
    if (std::fseek(f.get(), 0, SEEK_END) != 0) {
        error = "cannot read the file";
        return false;
    }
    long size = std::ftell(f.get());
    if (size < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0) {
        error = "cannot read the file";
        return false;
    }
    out.resize(static_cast<size_t>(size));
    if (size > 0 && std::fread(out.data(), 1, out.size(), f.get()) != out.size()) {
        error = "cannot read the file";
        return false;
    }
    return true;
}

void Report(const std::string& reason, std::string* error) {
    if (error)
        *error = reason;
    else
        EngineLog::Warning(reason);
}
}  // namespace

AssetBundlePtr AssetBundle::LoadFromFile(const std::string& path, uint64_t offset, std::string* error) {
    std::string bytes = buffers::Take(0), why;
    if (!ReadWholeFile(path, bytes, why)) {
        Report("bundle " + path + ": " + why, error);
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
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(b->bytes_.data() + start, b->bytes_.size() - start, 0, &err);
    if (!src) {
        std::string why = zip_error_strerror(&err);
        zip_error_fini(&err);
        name = b->name_;
        return fail(why);
    }
    zip_t* za = nullptr;
    {
        std::lock_guard lock(detail::ZipTimeLock());
        za = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    }
    if (!za) {
        zip_source_free(src);
        std::string why = zip_error_strerror(&err);
        zip_error_fini(&err);
        name = b->name_;
        return fail("not a readable archive: " + why);
    }
    zip_error_fini(&err);
    b->archive_ = za;
    return b;
}

AssetBundle::~AssetBundle() {
    if (archive_) zip_discard(archive_);
    buffers::GiveBack(std::move(bytes_));
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    if (!archive_) return names;
    zip_int64_t n = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* nm = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (nm) names.emplace_back(nm);
    }
    return names;
}

bool AssetBundle::Contains(const std::string& entry) const {
    return archive_ && zip_name_locate(archive_, entry.c_str(), ZIP_FL_ENC_RAW) >= 0;
}

std::optional<std::string> AssetBundle::ReadEntry(const std::string& entry, std::string* error) const {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (!archive_) return fail("bundle " + name_ + " is unloaded");
    zip_int64_t idx = zip_name_locate(archive_, entry.c_str(), ZIP_FL_ENC_RAW);
    if (idx < 0) return fail("bundle " + name_ + " has no entry " + entry);
    zip_file_t* f = zip_fopen_index(archive_, static_cast<zip_uint64_t>(idx), 0);
    if (!f) return fail("bundle " + name_ + ", entry " + entry + ": " + zip_strerror(archive_));
    std::string out;  // a kept buffer: whoever is done with the bytes may give it back
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(idx), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size <= kMaxEntrySize) {
        // The directory's size is only a claim: read exactly that much, then make sure nothing follows.
        out = buffers::Take(static_cast<size_t>(st.size));
        zip_int64_t n = out.empty() ? 0 : zip_fread(f, out.data(), out.size());
        char extra;
        if (n != static_cast<zip_int64_t>(out.size()) || zip_fread(f, &extra, 1) != 0) {
            std::string why = n < 0 ? zip_file_strerror(f) : "size differs from the directory";
            zip_fclose(f);
            return fail("bundle " + name_ + ", entry " + entry + ": " + why);
        }
    } else {
        zip_fclose(f);
        return fail("bundle " + name_ + ", entry " + entry + ": entry too large");
    }
    // Closing reports a checksum mismatch found at the end of the data.
    if (zip_fclose(f) != 0) return fail("bundle " + name_ + ", entry " + entry + ": damaged data");
    return out;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (archive_) {
        zip_discard(archive_);
        archive_ = nullptr;
    }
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
