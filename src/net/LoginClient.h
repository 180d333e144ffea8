// The login connection: line transport on a TCP socket and the challenge / key exchange / token
// handshake that yields the game gate and the game connection's secret.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "net/LoginTypes.h"
#include "platform/net/Event.h"
#include "platform/net/TcpSocket.h"

namespace Net {

class NetManager;
class LoginClient;
class Protocol;

using LoginCallBack = std::function<void(int code, const LoginAuthResp& resp)>;

// Fixed buffer of received bytes not yet cut into lines.
struct StateObject {
    static constexpr int BufferSize = 1024;
    StateObject() : buffer(BufferSize, 0) {}
    // Appends; fails when the bytes do not fit.
    void WriteBytes(const uint8_t* bytes, int start, int length);
    int CheckLineFeed(char lineFeed) const;
    Bytes buffer;
    int offset = 0;
};

class Transporter : public std::enable_shared_from_this<Transporter> {
public:
    static constexpr char LineFeed = '\n';
    // `owner` keeps the protocol alive while a completion runs; when it is gone, completions do nothing.
    Transporter(std::shared_ptr<platform::net::TcpSocket> socket, Protocol* input, std::weak_ptr<void> owner = {});
    void Start() { Receive(); }
    void Send(const Bytes& buffer);
    void Close() { _transportState = TransportState::Closed; }
    TransportState State() const { return _transportState; }
    static char GetLineFeed() { return LineFeed; }

    std::function<void()> onDisconnect;
    // A line that cannot be handled, or one longer than the accumulator: the connection is unusable.
    std::function<void(const std::string& why)> onProtocolError;

    // Appends received bytes and hands every complete line to the protocol, in order. Throws when
    // a line does not fit the accumulator. Public for the fuzz targets.
    void ReadBody(const uint8_t* bytes, int start, int length);

private:
    void Receive();
    void EndReceive(std::error_code ec, size_t n);
    void SendNext();

    std::shared_ptr<platform::net::TcpSocket> _socket;
    Protocol* _protocol;
    std::weak_ptr<void> owner_;
    std::shared_ptr<Bytes> _stateObject;  // receive buffer of BufferSize bytes
    StateObject _buffObject;
    std::atomic<TransportState> _transportState{TransportState::ReadBody};
    std::mutex sendMutex_;
    std::deque<std::shared_ptr<Bytes>> sendQueue_;
    bool sending_ = false;
};

class Protocol {
public:
    // Without a socket nothing is received or sent (tests and fuzz targets feed lines by hand).
    // `onError` is in place before receiving starts, so no completion can miss it.
    Protocol(LoginClient* sc, std::shared_ptr<platform::net::TcpSocket> socket, std::weak_ptr<void> owner = {},
             std::function<void(const std::string&)> onError = {});
    void Send(const Bytes& packet);
    void ProcessMessage(const Bytes& bytes);
    void Disconnect();
    void Close();
    static Bytes Merge(const Bytes& source, uint8_t append);
    const std::shared_ptr<Transporter>& transporter() const { return _transporter; }
    // Where lines go when there is no client (tests and fuzz targets).
    std::function<void(const Bytes&)> lineSink;

private:
    LoginClient* _client;
    std::shared_ptr<Transporter> _transporter;
};

class EventManager {
public:
    EventManager(LoginAuthReq req, LoginCallBack loginCallBack, LoginClient* c);
    void InvokeCallBack(const Bytes& bytes);
    void Dispose() {}
    LoginAuthState State() const { return _state; }
    static std::string EncodeToken(const LoginAuthReq& req);

    // Where the handshake's lines go; by default the client's Request.
    std::function<void(const Bytes& line)> sendLine;

private:
    void GetChallenge(const std::string& line);
    void GetSecret(const std::string& line);
    void DoLoginAction();
    void LoginResult(const std::string& line);
    void Request(const Bytes& buf);

    std::vector<LoginCallBack> OnLoginCallBack;
    LoginAuthState _state = LoginAuthState::GetChallenge;
    LoginAuthReq _req;
    LoginClient* _client;
    AuthChallenge _challenge;
};

class LoginClient : public std::enable_shared_from_this<LoginClient> {
public:
    // Completions keep the client alive while they run, so it is always shared.
    static std::shared_ptr<LoginClient> Create(std::weak_ptr<NetManager> nmgr);
    ~LoginClient();

    void Connect(const std::string& host, int port, const LoginAuthReq& req, LoginCallBack loginCallBack);
    void Disconnect();
    void Dispose();
    void Request(const Bytes& packet);
    void ProcessMessage(const Bytes& bytes);
    void NetWorkChanged(NetWorkState state);
    NetWorkState State() const { return _netWorkState.load(); }
    bool Disposed() const { return _disposed.load(); }

    // Tools without a network manager watch the states here (called on the reporting thread).
    std::function<void(NetWorkState)> stateObserver;
    std::atomic<int> _timeoutMSec{3000};

private:
    explicit LoginClient(std::weak_ptr<NetManager> nmgr);
    void OnConnected(const std::shared_ptr<platform::net::TcpSocket>& socket, std::error_code ec);
    void ProtocolFailed(const std::string& why);
    void NetWorkChanged(NetWorkState state, std::shared_ptr<NetManager>& keep);

    platform::net::ManualResetEvent _timeoutEvent;
    std::atomic<NetWorkState> _netWorkState{NetWorkState::Closed};
    std::recursive_mutex mutex_;  // state transitions and the members below
    std::shared_ptr<platform::net::TcpSocket> _socket;
    std::atomic<bool> _disposed{false};
    std::shared_ptr<Protocol> _protocol;
    std::shared_ptr<EventManager> _eventManager;
    std::weak_ptr<NetManager> _netManager;
};

}  // namespace Net
