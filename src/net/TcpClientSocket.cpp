// A TCP client of length-prefixed frames with its own receive and send threads.
#include "net/TcpClientSocket.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <stdexcept>

#include "platform/engine/Dispatcher.h"
#include "util/Log.h"

namespace Net {

using platform::net::TcpSocket;

std::shared_ptr<TcpClientSocket> TcpClientSocket::Create(std::string name, int header_len, bool big_endian, int timeout,
                                                         int send_hz) {
    return std::shared_ptr<TcpClientSocket>(
        new TcpClientSocket(std::move(name), header_len, big_endian, timeout, send_hz));
}

// timeout is the pause both worker loops make on each pass, not the connect wait, which is
// _timeoutMSec. send_hz limits how many frames the send loop finishes per pass.
TcpClientSocket::TcpClientSocket(std::string name, int header_len, bool big_endian, int timeout, int send_hz)
    : header_len_(header_len), big_endian_(big_endian), timeout_(timeout), send_hz_(send_hz), name_(std::move(name)) {
    // Widths beyond 4 bytes cannot be expressed in the frame's int length.
    if (header_len < 1 || header_len > 4)
        throw std::invalid_argument(fmt::format("Invalid header length {0}, need 1 to 4 bytes", header_len));
}

// Running worker threads hold a shared pointer to this object, so dropping the owner's pointer
// does not end a live connection; Disconnect, Abort or the peer does.
TcpClientSocket::~TcpClientSocket() {
    aborted_ = true;
    _timeoutEvent.Set();
    if (socket_) socket_->Close();
    recvThread_.Stop();
    sendThread_.Stop();
}

// Replaces the whole set, so a callback left empty clears the earlier one. The frame listener is
// separate and stays. Before the first call log_ is empty and Log drops its messages.
void TcpClientSocket::Register(OnConnectCallback onconnect, OnCloseCallback onclose, OnMessageCallback onmessage,
                               LogType log) {
    if (!log) log = [](const std::string& msg) { GM::Log::d(msg); };
    std::lock_guard lock(callbackMutex_);
    onconnect_ = std::move(onconnect);
    onclose_ = std::move(onclose);
    onmessage_ = std::move(onmessage);
    log_ = std::move(log);
}

// The listener runs inline on the receive thread, so one that blocks holds up the next read.
void TcpClientSocket::SetFrameListener(std::function<void()> listener) {
    std::lock_guard lock(callbackMutex_);
    frameListener_ = std::move(listener);
}

// A later successful connect does not clear this text.
std::string TcpClientSocket::LastError() const {
    std::lock_guard lock(nameMutex_);
    return lastError_;
}

// Takes nameMutex_, which is not recursive, so it must not be called with that mutex held. That is
// why the error paths log first and lock afterwards to store lastError_.
std::string TcpClientSocket::name() const {
    std::lock_guard lock(nameMutex_);
    return name_;
}

// The returned shared pointer keeps the socket alive for the caller even if Connect resets or
// replaces socket_ meanwhile.
std::shared_ptr<TcpSocket> TcpClientSocket::CurrentSocket() const {
    std::lock_guard lock(socketMutex_);
    return socket_;
}

bool TcpClientSocket::Connected() const {
    auto sock = CurrentSocket();
    return sock && sock->Connected();
}

size_t TcpClientSocket::PendingFrames() const {
    std::lock_guard lock(recvMutex_);
    return recvQueue_.size();
}

// A partly sent frame still counts, because it leaves the queue when its last byte is written.
size_t TcpClientSocket::PendingSends() const {
    std::lock_guard lock(sendMutex_);
    return sendQueue_.size();
}

void TcpClientSocket::Log(const std::string& msg) {
    LogType log;
    {
        std::lock_guard lock(callbackMutex_);
        log = log_;
    }
    if (!log) return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // The connecting, receive and send threads all log, so the reentrant form is needed; localtime
    // would share one static buffer.
    localtime_r(&now, &local);
    char clock[16];
    std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    log(std::string("[") + clock + "]" + msg);
}

// --- connecting -------------------------------------------------------------------------------

void TcpClientSocket::Connect(const std::string& host, int port) {
    // Iterative form of "try again": every retry is a whole new attempt on a fresh socket.
    for (;;) {
        if (aborted_) return;
        std::shared_ptr<TcpSocket> sock;
        {
            std::lock_guard lock(socketMutex_);
            if (socket_ && socket_->Connected()) return;
            // A socket whose attempt failed or that was closed is not reused: its state after a
            // failed connect is unreliable, so every attempt gets a fresh one.
            if (!socket_ || socket_->IsClosed()) socket_ = TcpSocket::Create();
            sock = socket_;
        }
        {
            std::lock_guard lock(nameMutex_);
            // Host "gate" and port 8001 give "gate:8001". The name is then no longer empty, so a
            // later Connect to another host keeps it.
            if (name_.empty()) name_ = fmt::format("{0}:{1}", host, port);
        }
        _timeoutEvent.Reset();
        // An Abort between the check above and the Reset had its signal erased: look again.
        if (aborted_) return;
        try {
            // The weak pointer lets the object die while a connect is pending. sock is captured
            // strongly, so the attempt's socket outlives its completion.
            std::weak_ptr<TcpClientSocket> weak = weak_from_this();
            sock->AsyncConnect(host, port, [weak, sock](std::error_code ec) {
                if (auto self = weak.lock()) self->OnConnect(sock, ec);
            });
        } catch (const std::exception& e) {
            // A throw here counts as an attempt without an answer: onconnect is not called, and
            // control goes on to the wait and the retry.
            Log(fmt::format("[{0}] op=ConnectError,error={1}", name(), e.what()));
            std::lock_guard lock(nameMutex_);
            lastError_ = e.what();
        }
        // Neither success nor refusal sets the event; Abort does. A refused attempt therefore
        // still waits its full time, which spaces the retries, and a successful one is noticed
        // below once the wait ends.
        bool signalled = _timeoutEvent.Wait(_timeoutMSec.load());
        if (aborted_ || signalled) return;
        if (!sock->CloseUnlessConnected()) return;  // connected meanwhile
        {
            std::lock_guard lock(socketMutex_);
            // Another Connect call may have installed its own socket by now, so only this
            // attempt's socket is dropped.
            if (socket_ == sock) socket_.reset();
        }
        // With the default of 5 the count goes from 0 to 5, giving six attempts, or about 60
        // seconds at 10000 ms each. The count belongs to the object and carries over between
        // calls.
        if (_reConnectCount < maxReconnects.load()) {
            ++_reConnectCount;
            continue;
        }
        Log(fmt::format("[{0}] op=ConnectError,error=Connect Timeout", name()));
        {
            std::lock_guard lock(nameMutex_);
            if (lastError_.empty()) lastError_ = fmt::format("no answer within {0} ms", _timeoutMSec.load());
        }
        // The close callback also serves as the final report when the retries run out, though no
        // connection was ever made in this call.
        OnClose();
        return;
    }
}

void TcpClientSocket::OnConnect(const std::shared_ptr<TcpSocket>& attempt, std::error_code ec) {
    if (aborted_) return;
    OnConnectCallback onconnect;
    {
        std::lock_guard lock(callbackMutex_);
        onconnect = onconnect_;
    }
    bool ok = false;
    if (!ec) {
        try {
            // The workers start before onconnect is called, so the callback can already queue data
            // with Send. If this throws, the attempt is reported as failed with a null socket.
            _OnConnect(attempt);
            ok = true;
        } catch (const std::exception& e) {
            Log(fmt::format("[{0}] op=,error={1}", name(), e.what()));
            std::lock_guard lock(nameMutex_);
            lastError_ = e.what();
        }
    } else {
        Log(fmt::format("[{0}] op=,error={1}", name(), ec.message()));
        std::lock_guard lock(nameMutex_);
        lastError_ = ec.message();
    }
    if (ok) {
        if (onconnect) onconnect(this);
    } else if (onconnect) {
        onconnect(nullptr);
    }
    auto sock = CurrentSocket();
    if (!sock || !sock->Connected()) {
        _timeoutEvent.Reset();
        // Abort may have run since the check on entry (the callback above may even have called it):
        // its signal must survive, or the connect waits out its whole time.
        if (aborted_) _timeoutEvent.Set();
    }
}

// Workers of an earlier connection are stopped before new ones start, so reader_ has one user at a
// time. The joins happen outside threadMutex_: a worker may be inside a close callback that calls
// Abort, which needs that mutex, and holding it here would deadlock.
void TcpClientSocket::_OnConnect(const std::shared_ptr<TcpSocket>& attempt) {
    Log(fmt::format("[{0}] op=OnConnect", name()));
    auto self = shared_from_this();
    platform::net::StoppableThread oldRecv, oldSend;
    {
        std::lock_guard lock(threadMutex_);
        oldRecv = std::move(recvThread_);
        oldSend = std::move(sendThread_);
    }
    oldRecv.Stop();
    oldSend.Stop();
    std::lock_guard lock(threadMutex_);
    // Abort sets aborted_ before it takes threadMutex_. Either this check sees the flag, or Abort
    // gets the lock afterwards and finds the new threads to stop.
    if (aborted_) throw std::runtime_error("socket disposed");
    recvThread_ =
        platform::net::StoppableThread([self, attempt](std::stop_token token) { self->ReceiveThreadLoop(token); });
    sendThread_ =
        platform::net::StoppableThread([self, attempt](std::stop_token token) { self->SendThreadLoop(token); });
}

// --- receiving --------------------------------------------------------------------------------

Bytes TcpClientSocket::encode_message_size(int size, int header_len, bool big_endian, Bytes data) {
    // A non-empty data must already hold header_len bytes; its front is overwritten. Size 300 in
    // two bytes gives 1, 44 big-endian (300 >> 8 is 1, the low byte is 44) and 44, 1
    // little-endian.
    if (data.empty()) data.assign(static_cast<size_t>(header_len), 0);
    for (int i = 0; i < header_len; ++i) {
        int shift = big_endian ? 8 * (header_len - 1 - i) : 8 * i;
        data[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(size) >> (shift % 32));
    }
    return data;
}

int TcpClientSocket::decode_message_size(const uint8_t* buffer, int header_len, bool big_endian) {
    uint32_t size = 0;
    for (int i = 0; i < header_len; ++i) {
        int shift = big_endian ? 8 * (header_len - 1 - i) : 8 * i;
        size |= static_cast<uint32_t>(buffer[i]) << (shift % 32);
    }
    // A four-byte length with its top bit set comes out negative, so ExtractFrames casts the
    // result back to unsigned before comparing.
    return static_cast<int>(size);
}

// The reader's position is the number of bytes held. With a 2-byte big-endian header and the 8
// bytes 0 3 a b c 0 5 x, the first frame takes 5 bytes and yields abc; the second needs 7 but has
// 3, so those 3 move to the front and the position becomes 3. A zero length yields an empty
// package. Returning false skips this compaction, so frames already handed out remain in the
// reader and the caller must not extract again.
bool TcpClientSocket::ExtractFrames(ByteStream& reader, int header_len, bool big_endian,
                                    const std::function<void(Package&&)>& onFrame) {
    const int total = reader.Position();
    const Bytes& buf = reader.Buffer();
    int p = 0;
    int left = total;
    while (left >= header_len) {
        uint32_t len = static_cast<uint32_t>(decode_message_size(buf.data() + p, header_len, big_endian));
        // The accumulator stops growing below MAX_SIZE, so a frame that large can never complete.
        if (static_cast<uint64_t>(len) + static_cast<uint64_t>(header_len) >
            static_cast<uint64_t>(ByteStream::MAX_SIZE) / 2)
            return false;
        if (static_cast<uint64_t>(left) < len + static_cast<uint64_t>(header_len)) break;
        Package pkg;
        pkg.data.assign(buf.begin() + p + header_len, buf.begin() + p + header_len + static_cast<int>(len));
        pkg.size = static_cast<int>(len);
        onFrame(std::move(pkg));
        p += static_cast<int>(len) + header_len;
        left = total - p;
    }
    if (p > 0) {
        reader.Seek(0, ByteStream::SEEK_BEGIN);
        if (left > 0) {
            Bytes& data = reader.Buffer();
            // The ranges may overlap; a forward copy is correct because the destination starts
            // before the source.
            std::copy(data.begin() + p, data.begin() + p + left, data.begin());
            reader.Seek(left, ByteStream::SEEK_BEGIN);
        }
    }
    return true;
}

void TcpClientSocket::ReceiveThreadLoop(std::stop_token token) {
    auto sock = CurrentSocket();
    while (sock && sock->Connected() && !token.stop_requested()) {
        if (!platform::net::SleepFor(token, timeout_)) return;
        if (!sock->Connected()) return;
        std::error_code ec;
        reader_.Expand(8192);
        // One pass reads at most 8192 bytes, and less when the buffer has less free space. No room
        // at all means the accumulator cannot grow any further, so the connection ends.
        int room = std::min(8192, reader_.Capcity() - reader_.Position());
        if (room <= 0) {
            Log(fmt::format("[{0}] op=RecvError,error=frame larger than the receive buffer", name()));
            Disconnect();
            return;
        }
        size_t n = sock->Receive(reader_.Buffer().data() + reader_.Position(), static_cast<size_t>(room), ec);
        if (!ec && n > 0) {
            reader_.Seek(static_cast<int>(n), ByteStream::SEEK_CURRENT);
        } else if (!ec) {
            Disconnect();  // the peer closed
        } else {
            Log(fmt::format("[{0}] op=RecvError,error={1}", name(), ec.message()));
            // Any hard receive error ends the connection for good; report it rather than spin.
            Disconnect();
        }
        size_t queued = 0;
        bool ok = ExtractFrames(reader_, header_len_, big_endian_, [&](Package&& pkg) {
            std::lock_guard lock(recvMutex_);
            recvQueue_.push_back(std::move(pkg));
            ++queued;
        });
        // The listener is called once per pass, after the frames are queued and with recvMutex_
        // released, so it may call Dispatch or PendingFrames itself. Frames cut before an
        // oversized one are still announced before the disconnect below.
        if (queued > 0) {
            std::function<void()> listener;
            {
                std::lock_guard lock(callbackMutex_);
                listener = frameListener_;
            }
            if (listener) listener();
        }
        if (!ok) {
            Log(fmt::format("[{0}] op=RecvError,error=frame larger than the receive buffer", name()));
            Disconnect();
            return;
        }
    }
}

// --- sending ----------------------------------------------------------------------------------

void TcpClientSocket::Send(const Bytes& data, int size) {
    // Zero stands for the whole of data, so an empty array is sent as a bare header with length 0.
    if (size == 0) size = static_cast<int>(data.size());
    if (size < 0 || static_cast<size_t>(size) > data.size())
        throw std::out_of_range(fmt::format("Send size {0} outside the data of {1} bytes", size, data.size()));
    Send(data.data(), size);
}

// Without a connection the message is dropped with a log line, not an exception. A 2-byte header
// allows up to 65535 bytes; 65536 throws.
void TcpClientSocket::Send(const uint8_t* data, int size) {
    if (size < 0) throw std::out_of_range(fmt::format("Send size {0} is negative", size));
    if (!Connected()) {
        Log(fmt::format("[{0}] op=Send to a Closed Socket,size={1}", name(), size));
        return;
    }
    // A length the header cannot hold would desynchronise the peer's framing.
    if (header_len_ < 4 && static_cast<uint64_t>(size) >= (uint64_t(1) << (8 * header_len_)))
        throw std::length_error(
            fmt::format("Message of {0} bytes does not fit a {1}-byte length header", size, header_len_));
    Package pkg;
    // On the send side size includes the header, 302 for a 300-byte message, whereas a received
    // package counts its payload alone.
    pkg.size = size + header_len_;
    pkg.data = encode_message_size(size, header_len_, big_endian_);
    pkg.data.insert(pkg.data.end(), data, data + size);
    std::lock_guard lock(sendMutex_);
    sendQueue_.push_back(std::move(pkg));
}

void TcpClientSocket::SendThreadLoop(std::stop_token token) {
    auto sock = CurrentSocket();
    while (sock && sock->Connected() && !token.stop_requested()) {
        if (!platform::net::SleepFor(token, timeout_)) return;
        if (!sock->Connected()) return;
        // The budget is tested after a frame has gone out, so a send_hz of zero or less still
        // sends one frame per pass.
        int budget = send_hz_;
        for (;;) {
            Package* head;
            {
                std::lock_guard lock(sendMutex_);
                if (sendQueue_.empty()) break;
                head = &sendQueue_.front();  // only this thread removes; appends keep it in place
            }
            std::error_code ec;
            // Runs without sendMutex_, so a slow socket does not block callers of Send.
            size_t n =
                sock->Send(head->data.data() + head->send_pos, static_cast<size_t>(head->size - head->send_pos), ec);
            if (ec) {
                Log(fmt::format("[{0}] op=SendError,size={1},error={2}", name(), head->size, ec.message()));
                n = 0;
            }
            head->send_pos += static_cast<int>(n);
            // After a partial write the frame stays at the head: if 200 of 302 bytes were taken,
            // the next pass sends the other 102. An error counts as 0 bytes, so the same data is
            // tried again while the socket remains connected.
            if (head->send_pos < head->size) break;
            {
                std::lock_guard lock(sendMutex_);
                sendQueue_.pop_front();
            }
            if (--budget <= 0) break;
        }
    }
}

// --- handing frames to the main thread ---------------------------------------------------------

void TcpClientSocket::Dispatch(int recv_hz) {
    int limit = recv_hz <= 0 ? 1 : recv_hz;
    std::weak_ptr<TcpClientSocket> weak = weak_from_this();
    for (int i = 0; i < limit; ++i) {
        Package pkg;
        {
            std::lock_guard lock(recvMutex_);
            if (recvQueue_.empty()) return;
            pkg = std::move(recvQueue_.front());
            recvQueue_.pop_front();
        }
        // Saved now because pkg is moved into the task and the catch block below still needs the
        // size.
        int size = pkg.size;
        try {
            platform::MainThreadDispatcher::Instance().Enqueue([weak, pkg = std::move(pkg)] {
                // A frame whose socket is gone by now is dropped; otherwise self keeps the socket
                // alive during the callback. onmessage is read at delivery, so a Register made
                // after queueing applies.
                auto self = weak.lock();
                if (!self) return;
                OnMessageCallback onmessage;
                {
                    std::lock_guard lock(self->callbackMutex_);
                    onmessage = self->onmessage_;
                }
                if (onmessage) onmessage(self.get(), pkg.data, pkg.size);
            });
        } catch (const std::exception& e) {
            Log(fmt::format("[{0}] op=OnMessageError,size={1},error={2}", name(), size, e.what()));
        }
    }
}

// --- closing ----------------------------------------------------------------------------------

void TcpClientSocket::Disconnect() {
    auto sock = CurrentSocket();
    if (!sock || !sock->Connected()) return;
    // Only the call that actually ends the connection reports it, whichever thread gets there first.
    if (!sock->Close()) return;
    OnClose();
}

// Runs on whichever thread ended the connection, or on the connecting thread after the last retry.
void TcpClientSocket::OnClose() {
    Log(fmt::format("[{0}] op=OnClose", name()));
    OnCloseCallback onclose;
    {
        std::lock_guard lock(callbackMutex_);
        onclose = onclose_;
    }
    if (onclose) onclose(this);
}

void TcpClientSocket::Abort() {
    // The flag must be set before the event, because a woken Connect, or one about to reset the
    // event, looks at it to decide whether to stop.
    aborted_ = true;
    _timeoutEvent.Set();
    // Closing directly bypasses OnClose, and a worker that then calls Disconnect finds no
    // connection and reports nothing.
    if (auto sock = CurrentSocket()) sock->Close();
    platform::net::StoppableThread oldRecv, oldSend;
    {
        std::lock_guard lock(threadMutex_);
        oldRecv = std::move(recvThread_);
        oldSend = std::move(sendThread_);
    }
    oldRecv.Stop();
    oldSend.Stop();
}

}  // namespace Net
