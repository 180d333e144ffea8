// libcurl easy transfers: texts on a small pool of transfer threads, downloads on a bounded pool of
// kept-alive connections.
#include "platform/http/Http.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "platform/http/FileSink.h"

namespace platform::http {
namespace {

// Set by ~TransferPool and read by OnProgress on whichever thread runs a transfer. Being global,
// it also ends blocking calls made outside the pool.
std::atomic<bool> shuttingDown{false};

// call_once lets transfers start on several threads at once while libcurl's global set-up runs a
// single time, before the first handle is made.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Jobs wait, in order, for one of at most `size` threads, started as needed; each thread keeps a
// `Context` of its own for all its jobs. The threads end, and running transfers abort, at process
// exit.
template <class Context>
class WorkerPool {
public:
    using Job = std::function<void(Context&)>;
    // libcurl (and the OpenSSL under it) starts first, on the thread that asks for the first
    // transfer, as libcurl wants: its exit handlers then run after the pool's threads have ended, and
    // no thread is left holding OpenSSL's per-thread state.
    explicit WorkerPool(size_t size) : size_(std::max<size_t>(size, 1)) { GlobalInit(); }
    void Run(Job job) {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (idle_ == 0 && threads_.size() < size_) {
            threads_.emplace_back([this] { Work(); });
        } else {
            wake_.notify_one();
        }
    }
    ~WorkerPool() {
        shuttingDown = true;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

private:
    void Work() {
        Context context;
        std::unique_lock lock(mutex_);
        while (true) {
            ++idle_;
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            --idle_;
            if (stop_) return;
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            try {
                job(context);
            } catch (const std::exception& e) {
                EngineLog::Error(e.what());
            }
            lock.lock();
        }
    }
    const size_t size_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool stop_ = false;
};

// Texts, posts and work that must stay off the main thread.
struct NoContext {};
WorkerPool<NoContext>& TransferPool() {
    static WorkerPool<NoContext> pool(8);
    return pool;
}

struct Transfer {
    std::string body;
    size_t maxText = 0;
    bool textTooLong = false;
    FileSink* sink = nullptr;  // downloads: where the body goes
    bool writeFailed = false;
    int64_t maxFile = 0;
    bool fileTooLong = false;
    const ProgressFn* progress = nullptr;
    const std::atomic<bool>* cancelled = nullptr;
    // Starts at -1 so that a first report of 0 bytes still counts as a change.
    int64_t lastReported = -1;
    int64_t received = 0;
};

size_t WriteText(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // Texts are held in memory whole: a server must not be able to fill it.
    if (size * count > t->maxText - t->body.size()) {
        t->textTooLong = true;
        return 0;  // makes curl end the transfer with a write error
    }
    t->body.append(data, size * count);
    return size * count;
}

size_t WriteFileData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t total = size * count;
    if (int64_t(total) > t->maxFile - t->received) {
        t->fileTooLong = true;
        return 0;
    }
    if (!t->sink->Append(data, total)) {
        t->writeFailed = true;
        return 0;  // makes curl end the transfer with a write error
    }
    t->received += int64_t(total);
    return total;
}

int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (shuttingDown || (t->cancelled && *t->cancelled)) return 1;
    if (t->progress && *t->progress && dlnow != t->lastReported) {
        t->lastReported = dlnow;
        DownloadProgress p;
        p.received = dlnow;
        p.total = dltotal > 0 ? dltotal : -1;
        p.percent = dltotal > 0 ? int(dlnow * 100 / dltotal) : 0;
        (*t->progress)(p);
    }
    return 0;
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using Handle = std::unique_ptr<CURL, EasyDeleter>;

Handle NewHandle() {
    GlobalInit();
    return Handle(curl_easy_init());
}

// `c` may have served earlier transfers: reset, it keeps its open connections for this one.
Response Perform(CURL* c, const std::string& url, bool post, Transfer& t, const Options& options) {
    Response r;
    if (!c) {
        r.error = "could not create a transfer";
        return r;
    }
    curl_easy_reset(c);
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // An https address must not be led to plain http, where the answer could be anyone's.
    const bool secure = url.size() >= 8 && strncasecmp(url.c_str(), "https://", 8) == 0;
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.caFile.c_str());
    long stall = options.stallTimeoutSeconds > 0 ? options.stallTimeoutSeconds : 30;
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, stall);
    // libcurl fails the transfer once its speed stays below the limit for the whole window.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, options.minBytesPerSecond > 0 ? options.minBytesPerSecond : 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, stall);
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 512L * 1024L);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    if (t.sink) {
        t.maxFile = options.maxFileBytes;
        // An announced length over the cap fails before any byte is written.
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxFileBytes));
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteFileData);
    } else {
        t.maxText = options.maxTextBytes;
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteText);
    }
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    if (post) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, 0L);
    }

    CURLcode code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    if (code != CURLE_OK) {
        r.result = ResultKind::ConnectionError;
        if (t.cancelled && *t.cancelled) {
            r.error = "cancelled";
        } else if (t.writeFailed) {
            r.error = "cannot write the download";
        } else if (t.fileTooLong || code == CURLE_FILESIZE_EXCEEDED) {
            r.error = "the download is longer than " + std::to_string(t.maxFile) + " bytes";
        } else if (t.textTooLong) {
            r.error = "the answer is longer than " + std::to_string(t.maxText) + " bytes";
            t.body.clear();
        } else {
            r.error = errbuf[0] ? errbuf : curl_easy_strerror(code);
        }
    } else if (r.status >= 400) {
        r.result = ResultKind::ProtocolError;
        r.error = "HTTP " + std::to_string(r.status);
    } else {
        r.result = ResultKind::Success;
    }
    r.text = std::move(t.body);
    return r;
}

// Writes the body to `path` through a FileSink; on failure the partial file is removed.
Response GetFileWith(CURL* c, const std::string& url, const std::string& path, const ProgressFn& progress,
                     const Options& options, const std::atomic<bool>* cancelled) {
    Transfer t;
    t.progress = &progress;
    t.cancelled = cancelled;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Response r;
        r.error = "cannot open " + path + ": " + std::generic_category().message(errno);
        return r;
    }
    Response r;
    FileSink::Result written;
    {
        FileSink sink(fd);
        t.sink = &sink;
        r = Perform(c, url, false, t, options);
        written = sink.Finish();
    }
    if (written.writeErrno != 0 && (r.ok() || t.writeFailed)) {
        r.result = ResultKind::ConnectionError;
        r.error = "cannot write the download: " + std::generic_category().message(written.writeErrno);
    }
    if (::close(fd) != 0 && r.ok()) {
        r.result = ResultKind::ConnectionError;
        r.error = "cannot write " + path + ": " + std::generic_category().message(errno);
    }
    r.text.clear();
    r.received = t.received;
    if (r.ok()) r.md5 = written.md5;
    if (!r.ok()) {
        ::unlink(path.c_str());
    } else if (progress) {
        // The last report says all of it is there, whether or not a length was announced.
        progress(DownloadProgress{100, t.received, t.received});
    }
    return r;
}

// Downloads: each thread's transfer handle keeps its connection open from one download to the next.
struct KeptHandle {
    Handle handle = NewHandle();
};
WorkerPool<KeptHandle>& DownloadPool() {
    static WorkerPool<KeptHandle> pool(DefaultOptions().downloadConnections);
    return pool;
}

}  // namespace

const char* ResultName(ResultKind kind) {
    switch (kind) {
        case ResultKind::Success: return "Success";
        case ResultKind::ConnectionError: return "ConnectionError";
        case ResultKind::ProtocolError: return "ProtocolError";
    }
    return "ConnectionError";
}

// One shared object, built on first use and not locked. The asynchronous forms copy it when
// called, so later changes do not reach requests already queued.
Options& DefaultOptions() {
    static Options options;
    return options;
}

Response Get(const std::string& url, const Options& options) {
    Transfer t;
    return Perform(NewHandle().get(), url, false, t, options);
}

Response Post(const std::string& url, const Options& options) {
    Transfer t;
    return Perform(NewHandle().get(), url, true, t, options);
}

Response GetFile(const std::string& url, const std::string& path, const ProgressFn& progress, const Options& options) {
    return GetFileWith(NewHandle().get(), url, path, progress, options, nullptr);
}

void RunOnTransferThread(std::function<void()> job) {
    TransferPool().Run([job = std::move(job)](NoContext&) { job(); });
}

std::string RedactUrl(const std::string& url) {
    auto scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    size_t hostStart = scheme + 3;
    size_t authorityEnd = url.find_first_of("/?#", hostStart);
    if (authorityEnd == std::string::npos) authorityEnd = url.size();
    if (authorityEnd == hostStart) return url;
    // The last "@" counts, so a password that contains one is covered whole.
    auto at = url.rfind('@', authorityEnd - 1);
    if (at == std::string::npos || at < hostStart) return url;
    return url.substr(0, hostStart) + "***" + url.substr(at);
}

AsyncOp<Response> GetAsync(const std::string& url, const Options& options) {
    AsyncOp<Response> op;
    TransferPool().Run([op, url, options](NoContext&) { op.CompleteOnMainThread(Get(url, options)); });
    return op;
}

AsyncOp<Response> PostAsync(const std::string& url, const Options& options) {
    AsyncOp<Response> op;
    TransferPool().Run([op, url, options](NoContext&) { op.CompleteOnMainThread(Post(url, options)); });
    return op;
}

void HttpClient::DownloadFileAsync(const std::string& url, const std::string& path, CompletionFn completed) {
    DownloadPool().Run([url, path, progress = DownloadProgressChanged, options = options, cancelled = cancelled,
                        completed = std::move(completed)](KeptHandle& kept) {
        Response r;
        if (cancelled && *cancelled)
            r.error = "cancelled";  // never started: nothing to remove
        else
            r = GetFileWith(kept.handle.get(), url, path, progress, options, cancelled.get());
        if (completed) completed(r);
    });
}

}  // namespace platform::http
