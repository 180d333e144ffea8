// The game connection: framed socket events turned into network manager notifications.
#include "net/GameClient.h"

#include "net/NetManager.h"
#include "util/Log.h"

namespace Net {

std::shared_ptr<GameClient> GameClient::Create(std::weak_ptr<NetManager> nmgr) {
    auto client = std::shared_ptr<GameClient>(new GameClient(std::move(nmgr)));
    // The socket's callbacks hold the client weakly: a disposed client hears nothing more.
    std::weak_ptr<GameClient> weak = client;
    // Registration has to wait for the shared_ptr: inside the constructor there is no weak pointer
    // to hand to the callbacks yet.
    client->tcpClientSocket->Register(
        [weak](TcpClientSocket* s) {
            if (auto c = weak.lock()) c->_OnConnect(s);
        },
        [weak](TcpClientSocket* s) {
            if (auto c = weak.lock()) c->_OnClose(s);
        },
        [weak](TcpClientSocket* s, const Bytes& data, int size) {
            if (auto c = weak.lock()) c->_OnMessage(s, data, size);
        },
        [](const std::string& msg) { _Log(msg); });
    return client;
}

GameClient::GameClient(std::weak_ptr<NetManager> nmgr)
    : tcpClientSocket(TcpClientSocket::Create("", 2, true, 50, 5)), _netManager(std::move(nmgr)) {}

GameClient::~GameClient() {
    std::shared_ptr<TcpClientSocket> socket;
    {
        std::lock_guard lock(mutex_);
        // Moved out under the lock but aborted outside it, so that code calling socket() meanwhile
        // is not blocked on mutex_. Dispose does the same.
        socket = std::move(tcpClientSocket);
    }
    if (socket) socket->Abort();
}

std::shared_ptr<TcpClientSocket> GameClient::socket() const {
    std::lock_guard lock(mutex_);
    return tcpClientSocket;
}

void GameClient::Connect(const std::string& host, int port) {
    if (auto s = socket()) s->Connect(host, port);
}

void GameClient::SendRequest(const Bytes& stream) {
    auto s = socket();
    if (!s) return;
    // Held until Send returns, so a second sender cannot overwrite the staged bytes.
    std::lock_guard lock(sendMutex_);
    int size = static_cast<int>(stream.size());
    // Rewinding makes Expand measure from the start of the buffer. Expand returns nothing, so a
    // refusal shows only in the capacity tested below.
    _sendBs.Seek(0, ByteStream::SEEK_BEGIN);
    _sendBs.Expand(size);
    if (_sendBs.Capcity() < size) throw std::length_error("request larger than the staging buffer");
    std::copy(stream.begin(), stream.end(), _sendBs.Buffer().begin());
    s->Send(_sendBs.Buffer().data(), size);
}

void GameClient::Dispose() {
    // Set before Disconnect, so that the close it triggers reaches the manager marked as
    // deliberate.
    disposed_ = true;
    std::shared_ptr<TcpClientSocket> s;
    {
        std::lock_guard lock(mutex_);
        s = std::move(tcpClientSocket);
    }
    if (!s) return;
    s->Disconnect();  // reports the close when it was connected
    s->Abort();       // ends a connect that is still waiting and joins the socket's threads
}

void GameClient::_OnMessage(TcpClientSocket*, const Bytes& data, int) {
    if (disposed_) return;
    if (auto m = _netManager.lock()) m->ProcessGameMsg(data);
}

void GameClient::_OnConnect(TcpClientSocket* tcpSocket) {
    GM::Log::d("_OnConnect");
    if (!tcpSocket || disposed_) return;
    if (auto m = _netManager.lock()) m->ProcessGameStatus(true, weak_from_this(), false);
}

void GameClient::_OnClose(TcpClientSocket*) {
    GM::Log::d("_OnClose");
    if (auto m = _netManager.lock()) m->ProcessGameStatus(false, weak_from_this(), disposed_.load());
}

void GameClient::_Log(const std::string& msg) { GM::Log::d("Log:" + msg); }

}  // namespace Net
