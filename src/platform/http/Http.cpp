// libcurl easy transfers, run on a small pool of transfer threads for the asynchronous forms.
#include "platform/http/Http.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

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

#include "platform/crypto/Digest.h"
#include "platform/engine/EngineLog.h"

namespace platform::http {
namespace {

std::atomic<bool> shuttingDown{false};

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Transfers waiting for a thread. The threads end, and running transfers abort, at process exit.
class TransferPool {
public:
    static TransferPool& Instance() {
        // libcurl (and the OpenSSL under it) starts first, on the thread that asks for the first
        // transfer, as libcurl wants: its exit handlers then run after the pool's threads have ended,
        // and no thread is left holding OpenSSL's per-thread state.
        GlobalInit();
        static TransferPool pool;
        return pool;
    }
    void Run(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (idle_ == 0 && threads_.size() < kMaxThreads) {
            threads_.emplace_back([this] { Work(); });
        } else {
            wake_.notify_one();
        }
    }
    ~TransferPool() {
        shuttingDown = true;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

private:
    static constexpr size_t kMaxThreads = 8;
    void Work() {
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
                job();
            } catch (const std::exception& e) {
                EngineLog::Error(e.what());
            }
            lock.lock();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool stop_ = false;
};

struct Transfer {
    std::string body;
    size_t maxText = 0;
    bool textTooLong = false;
    int fd = -1;
    bool writeFailed = false;
    int writeErrno = 0;
    int64_t maxFile = 0;
    bool fileTooLong = false;
    crypto::Md5Stream md5;
    const ProgressFn* progress = nullptr;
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
    size_t done = 0;
    while (done < total) {
        ssize_t n = ::write(t->fd, data + done, total - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            t->writeFailed = true;
            t->writeErrno = errno;
            return 0;  // makes curl end the transfer with a write error
        }
        done += size_t(n);
    }
    t->md5.Update(data, total);
    t->received += int64_t(total);
    return total;
}

int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    if (shuttingDown) return 1;
    auto* t = static_cast<Transfer*>(user);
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

Response Perform(const std::string& url, bool post, Transfer& t, const Options& options) {
    GlobalInit();
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    Response r;
    if (!curl) {
        r.error = "could not create a transfer";
        return r;
    }
    CURL* c = curl.get();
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
    if (t.fd >= 0) {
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
        if (t.writeFailed) {
            r.error = std::string("cannot write the download: ") + std::generic_category().message(t.writeErrno);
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

}  // namespace

const char* ResultName(ResultKind kind) {
    switch (kind) {
        case ResultKind::Success: return "Success";
        case ResultKind::ConnectionError: return "ConnectionError";
        case ResultKind::ProtocolError: return "ProtocolError";
    }
    return "ConnectionError";
}

Options& DefaultOptions() {
    static Options options;
    return options;
}

Response Get(const std::string& url, const Options& options) {
    Transfer t;
    return Perform(url, false, t, options);
}

Response Post(const std::string& url, const Options& options) {
    Transfer t;
    return Perform(url, true, t, options);
}

Response GetFile(const std::string& url, const std::string& path, const ProgressFn& progress, const Options& options) {
    Transfer t;
    t.progress = &progress;
    t.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (t.fd < 0) {
        Response r;
        r.error = "cannot open " + path + ": " + std::generic_category().message(errno);
        return r;
    }
    Response r = Perform(url, false, t, options);
    if (::close(t.fd) != 0 && r.ok()) {
        r.result = ResultKind::ConnectionError;
        r.error = "cannot write " + path + ": " + std::generic_category().message(errno);
    }
    r.text.clear();
    r.received = t.received;
    if (r.ok()) r.md5 = crypto::ToHex(t.md5.Final());
    if (!r.ok()) {
        ::unlink(path.c_str());
    } else if (progress) {
        // The last report says all of it is there, whether or not a length was announced.
        progress(DownloadProgress{100, t.received, t.received});
    }
    return r;
}

void RunOnTransferThread(std::function<void()> job) { TransferPool::Instance().Run(std::move(job)); }

std::string RedactUrl(const std::string& url) {
    auto scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    size_t hostStart = scheme + 3;
    size_t authorityEnd = url.find_first_of("/?#", hostStart);
    if (authorityEnd == std::string::npos) authorityEnd = url.size();
    if (authorityEnd == hostStart) return url;
    auto at = url.rfind('@', authorityEnd - 1);
    if (at == std::string::npos || at < hostStart) return url;
    return url.substr(0, hostStart) + "***" + url.substr(at);
}

AsyncOp<Response> GetAsync(const std::string& url, const Options& options) {
    AsyncOp<Response> op;
    TransferPool::Instance().Run([op, url, options] { op.CompleteOnMainThread(Get(url, options)); });
    return op;
}

AsyncOp<Response> PostAsync(const std::string& url, const Options& options) {
    AsyncOp<Response> op;
    TransferPool::Instance().Run([op, url, options] { op.CompleteOnMainThread(Post(url, options)); });
    return op;
}

void HttpClient::DownloadFileAsync(const std::string& url, const std::string& path, CompletionFn completed) {
    TransferPool::Instance().Run(
        [url, path, progress = DownloadProgressChanged, options = options, completed = std::move(completed)] {
            Response r = GetFile(url, path, progress, options);
            if (completed) completed(r);
        });
}

}  // namespace platform::http
