// A TCP client that exchanges length-prefixed frames on a receive thread and a send thread of its own.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "net/ByteStream.h"
#include "platform/net/Event.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/Thread.h"

namespace Net {

class TcpClientSocket : public std::enable_shared_from_this<TcpClientSocket> {
public:
    struct Package {
        Bytes data;
        int size = 0;
        int send_pos = 0;
    };

    // `socket` is null after a failed attempt.
    using OnConnectCallback = std::function<void(TcpClientSocket* socket)>;
    using OnCloseCallback = std::function<void(TcpClientSocket* socket)>;
    using OnMessageCallback = std::function<void(TcpClientSocket* socket, const Bytes& bytes, int size)>;
    using LogType = std::function<void(const std::string& msg)>;

    // Sockets are shared with their own threads and completions, so they are always made here.
    static std::shared_ptr<TcpClientSocket> Create(std::string name = "", int header_len = 2, bool big_endian = true,
                                                   int timeout = 50, int send_hz = 5);
    ~TcpClientSocket();
    TcpClientSocket(const TcpClientSocket&) = delete;
    TcpClientSocket& operator=(const TcpClientSocket&) = delete;

    void Register(OnConnectCallback onconnect, OnCloseCallback onclose, OnMessageCallback onmessage, LogType log = {});
    // Blocks the calling thread through the connect waits and retries.
    void Connect(const std::string& host, int port);
    void Send(const Bytes& data, int size = 0);
    void Send(const uint8_t* data, int size);
    void Dispatch(int recv_hz = 5);
    void Disconnect();
    void Close() { Disconnect(); }
    bool Connected() const;

    // Ends everything for good without a report: wakes a Connect that waits (no further attempts),
    // closes the socket and joins the worker threads. Used when the owner is disposed.
    void Abort();

    // Called by the receive thread after it queued frames; lets a dispatcher sleep until then.
    void SetFrameListener(std::function<void()> listener);
    size_t PendingFrames() const;
    size_t PendingSends() const;

    std::string name() const;
    // Why the last connect attempt failed; empty when none has failed.
    std::string LastError() const;
    int header_len() const { return header_len_; }
    bool big_endian() const { return big_endian_; }
    int timeout() const { return timeout_; }
    int send_hz() const { return send_hz_; }
    // The connect wait per attempt, and the retries after the first attempt (five by default).
    std::atomic<int> _timeoutMSec{10000};
    std::atomic<int> maxReconnects{5};

    // Frame codec, shared with the tests and fuzz targets.
    static Bytes encode_message_size(int size, int header_len, bool big_endian, Bytes data = {});
    static int decode_message_size(const uint8_t* buffer, int header_len, bool big_endian);
    // Extracts every whole frame from the accumulator and moves the trailing partial frame to its
    // front. A frame too large for the accumulator's limit is reported by returning false.
    static bool ExtractFrames(ByteStream& reader, int header_len, bool big_endian,
                              const std::function<void(Package&&)>& onFrame);

private:
    TcpClientSocket(std::string name, int header_len, bool big_endian, int timeout, int send_hz);

    std::shared_ptr<platform::net::TcpSocket> CurrentSocket() const;
    void OnConnect(const std::shared_ptr<platform::net::TcpSocket>& attempt, std::error_code ec);
    void _OnConnect(const std::shared_ptr<platform::net::TcpSocket>& attempt);
    void OnClose();
    void ReceiveThreadLoop(std::stop_token token);
    void SendThreadLoop(std::stop_token token);
    void Log(const std::string& msg);

    const int header_len_;
    const bool big_endian_;
    const int timeout_;
    const int send_hz_;

    mutable std::mutex nameMutex_;
    std::string name_;
    std::string lastError_;  // guarded by nameMutex_

    mutable std::mutex callbackMutex_;
    OnConnectCallback onconnect_;
    OnCloseCallback onclose_;
    OnMessageCallback onmessage_;
    LogType log_;
    std::function<void()> frameListener_;

    mutable std::mutex socketMutex_;
    std::shared_ptr<platform::net::TcpSocket> socket_;

    std::mutex threadMutex_;
    platform::net::StoppableThread recvThread_;
    platform::net::StoppableThread sendThread_;

    platform::net::ManualResetEvent _timeoutEvent;
    std::atomic<bool> aborted_{false};

    mutable std::mutex recvMutex_;
    std::deque<Package> recvQueue_;
    mutable std::mutex sendMutex_;
    std::deque<Package> sendQueue_;

    ByteStream reader_;       // receive thread only
    int _reConnectCount = 0;  // connecting thread only
};

}  // namespace Net
