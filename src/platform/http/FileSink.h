// Where a download's bytes go: its file and its MD5 digest. The receive path only copies into a
// ring; one thread writes the file and another digests, while the bytes arrive. A body that fits in
// the first piece never starts them: it is written and digested at the end.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/crypto/Digest.h"

namespace platform::http {

class FileSink {
public:
    // `fd` stays the caller's to close. `ringBytes` bounds what is held between the receive path
    // and the slower of writing and digesting.
    explicit FileSink(int fd, size_t ringBytes = size_t(8) << 20);
    ~FileSink();
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // Receive thread. Waits while the ring is full; false once the file cannot be written.
    bool Append(const char* data, size_t size);

    struct Result {
        int writeErrno = 0;  // 0: every byte is in the file
        std::string md5;     // of every byte appended, 32 lower-case hex digits
    };
    // Ends the body; waits for the file and the digest to catch up.
    Result Finish();

private:
    struct Reader {
        uint64_t taken = 0;  // bytes this reader is done with
        bool failed = false;
    };
    void StartThreads();
    void Consume(Reader& reader, bool writer);
    bool WriteAll(const char* data, size_t size);
    uint64_t SlowestLocked() const;

    const int fd_;
    const size_t ringBytes_;
    std::unique_ptr<char[]> ring_;  // allocated with the threads
    std::vector<char> first_;       // the first piece, before any thread runs
    crypto::Md5Stream md5_;
    int writeErrno_ = 0;

    std::mutex mutex_;
    // Woken only when someone waits: a wake-up per piece costs more than the copy it signals.
    std::condition_variable arrived_, room_;
    int readersWaiting_ = 0;
    bool producerWaiting_ = false;
    uint64_t produced_ = 0;
    bool ended_ = false;
    Reader writer_, digester_;
    std::thread writeThread_, digestThread_;
};

}  // namespace platform::http
