// HTTP client on libcurl: GET of a text, GET into a file with progress reports, POST with an empty
// body. Each form exists as a blocking call, as an AsyncOp for tasks (completed on the main thread)
// and, for downloads, as a transfer whose progress and completion are reported on its own thread.
//
// Only http and https are spoken (redirects included; from an https address only to https); https
// verifies the peer's certificate and host name. A transfer slower on average than
// `minBytesPerSecond` over `stallTimeoutSeconds` fails, as does a text answer longer than
// `maxTextBytes` and a download longer than `maxFileBytes`.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Task.h"

namespace platform::http {

enum class ResultKind { Success, ConnectionError, ProtocolError };
// "Success", "ConnectionError" (no answer, time-out, TLS failure, local write error) or
// "ProtocolError" (an HTTP error status).
const char* ResultName(ResultKind kind);

struct Response {
    ResultKind result = ResultKind::ConnectionError;
    long status = 0;       // HTTP status, 0 when none arrived
    std::string text;      // the body, for text requests
    std::string error;     // what went wrong, empty on success
    std::string md5;       // downloads: the MD5 digest of the body written, 32 lower-case hex digits
    int64_t received = 0;  // downloads: bytes written
    bool ok() const { return result == ResultKind::Success; }
};

struct DownloadProgress {
    int percent = 0;       // 0..100; 0 while the total is unknown
    int64_t received = 0;  // bytes written so far
    int64_t total = -1;    // expected bytes, -1 when the server sent no length
};

struct Options {
    // A transfer averaging less than `minBytesPerSecond` over this window fails; also bounds the
    // connect. A body that trickles in cannot hold a transfer for ever.
    long stallTimeoutSeconds = 30;
    long minBytesPerSecond = 1024;
    std::string caFile;                       // extra trust anchors (PEM); empty: the system's store only
    size_t maxTextBytes = 16u << 20;          // the longest text body taken
    int64_t maxFileBytes = int64_t(1) << 30;  // the longest download written to a file
    // Downloads that run at once, each on a connection kept open for the next; read when the first
    // download starts.
    size_t downloadConnections = 8;
};

// Process-wide defaults used by every call that is given no options. Set them before transfers start.
Options& DefaultOptions();

using ProgressFn = std::function<void(const DownloadProgress&)>;
using CompletionFn = std::function<void(const Response&)>;

// Blocking forms (any thread).
Response Get(const std::string& url, const Options& options = DefaultOptions());
Response Post(const std::string& url, const Options& options = DefaultOptions());
// Writes the body to `path` (created or truncated) and digests it as it arrives (Response::md5), on
// threads of their own beside the receive path; on failure the partial file is removed.
Response GetFile(const std::string& url, const std::string& path, const ProgressFn& progress = {},
                 const Options& options = DefaultOptions());

// Runs `job` on a transfer thread: work that must not hold up the main thread (hashing a file).
void RunOnTransferThread(std::function<void()> job);

// The address as it may be logged or shown: a user name and password in it become "***".
std::string RedactUrl(const std::string& url);

// For tasks: the request runs on a transfer thread and the op completes on the main thread.
AsyncOp<Response> GetAsync(const std::string& url, const Options& options = DefaultOptions());
AsyncOp<Response> PostAsync(const std::string& url, const Options& options = DefaultOptions());

// A download whose progress and completion are reported on the transfer's own thread. The client
// object may be released at once: the transfer keeps what it needs. Downloads share a pool of
// `downloadConnections` kept-alive connections; those beyond it wait their turn, in order.
class HttpClient {
public:
    ProgressFn DownloadProgressChanged;
    Options options = DefaultOptions();
    // Set, it ends the download (waiting or running) as failed with "cancelled"; its file is removed.
    std::shared_ptr<const std::atomic<bool>> cancelled;

    void DownloadFileAsync(const std::string& url, const std::string& path, CompletionFn completed);
};

}  // namespace platform::http
