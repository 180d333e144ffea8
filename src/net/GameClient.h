// The game connection: one framed socket whose events become the network manager's notifications.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "net/ByteStream.h"
#include "net/TcpClientSocket.h"

namespace Net {

class NetManager;

class GameClient : public std::enable_shared_from_this<GameClient> {
public:
    static std::shared_ptr<GameClient> Create(std::weak_ptr<NetManager> nmgr);
    ~GameClient();

    void Connect(const std::string& host, int port);
    // Sends the whole of `stream` as one frame (an empty request is an empty frame).
    void SendRequest(const Bytes& stream);
    void Dispose();

    std::shared_ptr<TcpClientSocket> socket() const;
    bool Disposed() const { return disposed_.load(); }

private:
    explicit GameClient(std::weak_ptr<NetManager> nmgr);
    void _OnMessage(TcpClientSocket* tcpSocket, const Bytes& data, int size);
    void _OnConnect(TcpClientSocket* tcpSocket);
    void _OnClose(TcpClientSocket* tcpSocket);
    static void _Log(const std::string& msg);

    mutable std::mutex mutex_;
    std::shared_ptr<TcpClientSocket> tcpClientSocket;
    std::weak_ptr<NetManager> _netManager;
    std::mutex sendMutex_;
    ByteStream _sendBs;
    std::atomic<bool> disposed_{false};
};

}  // namespace Net
