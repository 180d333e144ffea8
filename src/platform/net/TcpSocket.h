// TCP/IPv4 stream sockets on Asio: asynchronous connect, blocking and asynchronous send and receive,
// shutdown and close. Completions run on a small pool of process-wide completion threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace platform::net {

class TcpSocket : public std::enable_shared_from_this<TcpSocket> {
public:
    using ConnectHandler = std::function<void(std::error_code)>;
    using IoHandler = std::function<void(std::error_code, size_t)>;

    static std::shared_ptr<TcpSocket> Create();
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Resolves `host` (IPv4 only) and connects; `done` runs on a completion thread. The socket stays
    // alive until `done` has run. Throws on a port outside 0..65535.
    void AsyncConnect(const std::string& host, int port, ConnectHandler done);

    bool Connected() const { return connected_.load() && !closed_.load(); }

    // Blocking; returns the bytes moved. A receive that returns 0 without an error means the peer
    // closed (or Close was called).
    size_t Send(const uint8_t* data, size_t size, std::error_code& ec);
    size_t Receive(uint8_t* data, size_t size, std::error_code& ec);

    // Asynchronous forms; `done` runs on a completion thread, and the socket and the buffer stay
    // alive until then.
    void AsyncReceive(std::shared_ptr<std::vector<uint8_t>> buffer, IoHandler done);
    void AsyncSend(std::shared_ptr<std::vector<uint8_t>> data, IoHandler done);

    // Shuts down both directions; fails (ec set) on a socket that is not connected.
    void Shutdown(std::error_code& ec);
    // Ends the connection: wakes every blocked or pending operation and cancels a pending connect.
    // The descriptor itself is released when the last owner drops the socket, so a thread still
    // inside a receive never sees it reused. True when this call ended a connected socket.
    bool Close();
    // Closes only when the connect has not completed; false (and nothing done) when it has.
    bool CloseUnlessConnected();
    bool IsClosed() const { return closed_.load(); }

private:
    TcpSocket();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    mutable std::mutex mutex_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> closed_{false};
};

}  // namespace platform::net
