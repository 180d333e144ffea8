// A download's file and digest, written and computed on threads of their own behind a ring.
#include "platform/http/FileSink.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::http {
namespace {

// Bodies up to this size are held and handled at the end: two threads would cost more than they save.
constexpr size_t kFirstPiece = size_t(1) << 20;
// What a reader takes at a time, so the receive path finds room again soon.
constexpr size_t kStep = size_t(1) << 20;

}  // namespace

FileSink::FileSink(int fd, size_t ringBytes) : fd_(fd), ringBytes_(std::max(ringBytes, kStep)) {}

FileSink::~FileSink() {
    if (!writeThread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    arrived_.notify_all();
    writeThread_.join();
    digestThread_.join();
}

bool FileSink::WriteAll(const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            writeErrno_ = errno;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

uint64_t FileSink::SlowestLocked() const {
    // A writer that failed takes nothing more; the digest alone holds the ring then.
    return writer_.failed ? digester_.taken : std::min(writer_.taken, digester_.taken);
}

void FileSink::StartThreads() {
    ring_.reset(new char[ringBytes_]);
    writeThread_ = std::thread([this] { Consume(writer_, true); });
    digestThread_ = std::thread([this] { Consume(digester_, false); });
}

void FileSink::Consume(Reader& reader, bool writer) {
    std::unique_lock lock(mutex_);
    while (true) {
        if (produced_ == reader.taken && !ended_) {
            ++readersWaiting_;
            arrived_.wait(lock, [&] { return produced_ > reader.taken || ended_; });
            --readersWaiting_;
        }
        if (produced_ == reader.taken) return;  // ended, and all of it taken
        const size_t offset = size_t(reader.taken % ringBytes_);
        const size_t size = size_t(std::min<uint64_t>({produced_ - reader.taken, ringBytes_ - offset, kStep}));
        lock.unlock();
        // The producer never writes where a reader has not yet been, so these bytes hold still.
        bool ok = true;
        if (writer)
            ok = WriteAll(ring_.get() + offset, size);
        else
            md5_.Update(ring_.get() + offset, size);
        lock.lock();
        reader.taken += size;
        if (!ok) reader.failed = true;
        if (producerWaiting_) room_.notify_one();
        if (!ok) return;
    }
}

bool FileSink::Append(const char* data, size_t size) {
    if (!writeThread_.joinable()) {
        if (first_.size() + size <= kFirstPiece) {
            first_.insert(first_.end(), data, data + size);
            return true;
        }
        StartThreads();
        std::vector<char> first = std::move(first_);
        first_.clear();
        if (!first.empty() && !Append(first.data(), first.size())) return false;
    }
    while (size > 0) {
        std::unique_lock lock(mutex_);
        auto roomOrFailed = [&] { return writer_.failed || produced_ - SlowestLocked() < ringBytes_; };
        if (!roomOrFailed()) {
            producerWaiting_ = true;
            room_.wait(lock, roomOrFailed);
            producerWaiting_ = false;
        }
        if (writer_.failed) return false;
        const size_t offset = size_t(produced_ % ringBytes_);
        const size_t room = size_t(ringBytes_ - (produced_ - SlowestLocked()));
        const size_t n = std::min({size, room, ringBytes_ - offset});
        lock.unlock();
        std::memcpy(ring_.get() + offset, data, n);
        lock.lock();
        produced_ += n;
        const bool wake = readersWaiting_ > 0;
        lock.unlock();
        if (wake) arrived_.notify_all();
        data += n;
        size -= n;
    }
    return true;
}

FileSink::Result FileSink::Finish() {
    Result result;
    if (!writeThread_.joinable()) {
        if (!first_.empty()) {
            md5_.Update(first_.data(), first_.size());
            WriteAll(first_.data(), first_.size());
        }
    } else {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        arrived_.notify_all();
        writeThread_.join();
        digestThread_.join();
    }
    result.writeErrno = writeErrno_;
    result.md5 = crypto::ToHex(md5_.Final());
    return result;
}

}  // namespace platform::http
