// The login connection: line transport and the challenge, key exchange and token handshake.
#include "net/LoginClient.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "net/Crypt.h"
#include "net/NetManager.h"
#include "platform/crypto/Wipe.h"
#include "util/Log.h"

namespace Net {

using platform::net::TcpSocket;

namespace {

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string ToString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Decimal int as the login server writes it: optional blanks around, an optional sign, digits.
int ParseInt(std::string_view s, const char* what) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    // from_chars takes a leading minus but rejects a plus, so the plus is removed by hand.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be consumed: "200" passes, "20x" stops at the x and throws, and a number
    // too large for int throws through ec.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        throw std::invalid_argument(std::string("Input string was not in a correct format (") + what + ")");
    return v;
}

}  // namespace

// --- StateObject ------------------------------------------------------------------------------

void StateObject::WriteBytes(const uint8_t* bytes, int start, int length) {
    // A negative length would become a huge size_t in the memcpy below.
    if (length <= 0) return;
    // Checked before copying, so a failure leaves the buffer as it was. With offset 1000, 24 bytes
    // still fit and 25 throw.
    if (offset + length > BufferSize) throw std::length_error("login line longer than the line buffer");
    std::memcpy(buffer.data() + offset, bytes + start, static_cast<size_t>(length));
    offset += length;
}

int StateObject::CheckLineFeed(char lineFeed) const {
    // The search stops at offset: bytes behind it are leftovers of earlier lines, which are moved
    // over but not cleared.
    auto end = buffer.begin() + offset;
    auto it = std::find(buffer.begin(), end, static_cast<uint8_t>(lineFeed));
    return it == end ? -1 : static_cast<int>(it - buffer.begin());
}

// --- Transporter ------------------------------------------------------------------------------

Transporter::Transporter(std::shared_ptr<TcpSocket> socket, Protocol* input, std::weak_ptr<void> owner)
    : _socket(std::move(socket)),
      _protocol(input),
      owner_(std::move(owner)),
      _stateObject(std::make_shared<Bytes>(StateObject::BufferSize)) {}

void Transporter::Receive() {
    if (!_socket) return;
    // weak_from_this works only once a shared_ptr owns the transporter, so reading begins in
    // Start, after construction. The weak capture also means that a pending read does not keep the
    // transporter alive.
    std::weak_ptr<Transporter> weak = weak_from_this();
    _socket->AsyncReceive(_stateObject, [weak](std::error_code ec, size_t n) {
        if (auto self = weak.lock()) self->EndReceive(ec, n);
    });
}

void Transporter::EndReceive(std::error_code ec, size_t n) {
    if (_transportState == TransportState::Closed) return;
    auto owner = owner_.lock();  // keeps the protocol alive through this completion
    // _protocol is a raw pointer, so nothing below may touch it unless the owner could be locked.
    if (!owner) return;
    // Zero bytes without an error is the peer's orderly end of the stream; it is reported like a
    // broken connection.
    if (ec || n == 0) {
        if (onDisconnect) onDisconnect();
        return;
    }
    // Exceptions from the handshake steps, such as a malformed status code, surface here and
    // become one onProtocolError call instead of leaving the completion.
    try {
        if (_transportState == TransportState::ReadBody) ReadBody(_stateObject->data(), 0, static_cast<int>(n));
    } catch (const std::exception& e) {
        // The handler may have closed the transport before it threw; a closed connection reports
        // no error.
        if (_transportState == TransportState::Closed) return;
        if (onProtocolError) onProtocolError(e.what());
        return;
    }
    // The next read is armed only after this one is fully processed, so the shared receive buffer
    // is not overwritten while ReadBody still reads from it.
    if (_transportState != TransportState::Closed && _socket->Connected()) Receive();
}

void Transporter::ReadBody(const uint8_t* bytes, int start, int length) {
    // Fed in pieces that fit the accumulator, so any line up to its size is accepted whatever the
    // receive sizes were.
    while (length > 0 && _transportState == TransportState::ReadBody) {
        int room = StateObject::BufferSize - _buffObject.offset;
        int take = std::min(room, length);
        _buffObject.WriteBytes(bytes, start, take);
        start += take;
        length -= take;
        for (;;) {
            int lf = _buffObject.CheckLineFeed(LineFeed);
            if (lf < 0) break;
            Bytes line(_buffObject.buffer.begin(), _buffObject.buffer.begin() + lf);
            // With "AB\nCD" held, lf is 2 and offset 5: the line is "AB", rest is 5 - 3 = 2, and
            // "CD" moves to the front. The ranges may overlap, hence memmove.
            int rest = _buffObject.offset - (lf + 1);
            std::memmove(_buffObject.buffer.data(), _buffObject.buffer.data() + lf + 1, static_cast<size_t>(rest));
            _buffObject.offset = rest;
            // The line has already left the accumulator, so the handler sees consistent state even
            // if it closes the transport or throws.
            _protocol->ProcessMessage(line);
            platform::crypto::Wipe(line.data(), line.size());
            // Handling a line may close the transport; lines still buffered are then not
            // delivered.
            if (_transportState != TransportState::ReadBody) return;
        }
        // 1024 bytes without a line feed can never become a line. The check also guarantees room
        // for at least one byte on the next pass, so the outer loop advances.
        if (_buffObject.offset >= StateObject::BufferSize)
            throw std::length_error("login line longer than the line buffer");
    }
}

void Transporter::Send(const Bytes& buffer) {
    if (_transportState == TransportState::Closed || !_socket) return;
    std::lock_guard lock(sendMutex_);
    // The queue gets its own copy, so the caller may wipe its buffer as soon as Send returns, as
    // EventManager::Request does.
    sendQueue_.push_back(std::make_shared<Bytes>(buffer));
    if (!sending_) SendNext();
}

// One write at a time, so lines reach the wire whole and in order. Called with sendMutex_ held.
void Transporter::SendNext() {
    if (sendQueue_.empty()) {
        sending_ = false;
        return;
    }
    sending_ = true;
    // The entry stays at the front of the queue while it is written; the completion wipes and pops
    // it.
    auto data = sendQueue_.front();
    std::weak_ptr<Transporter> weak = weak_from_this();
    _socket->AsyncSend(data, [weak](std::error_code ec, size_t) {
        auto self = weak.lock();
        if (!self) return;
        // sendMutex_ is not recursive and is held across AsyncSend, so this completion must not
        // run inside that call on the same thread.
        std::lock_guard lock(self->sendMutex_);
        if (!self->sendQueue_.empty()) {
            platform::crypto::Wipe(self->sendQueue_.front()->data(), self->sendQueue_.front()->size());
            self->sendQueue_.pop_front();
        }
        // After a failed write the queued lines are dropped, since later lines make no sense to
        // the server without the lost one.
        if (ec || self->_transportState == TransportState::Closed) {
            self->sendQueue_.clear();
            self->sending_ = false;
            return;
        }
        self->SendNext();
    });
}

// --- Protocol ---------------------------------------------------------------------------------

Protocol::Protocol(LoginClient* sc, std::shared_ptr<TcpSocket> socket, std::weak_ptr<void> owner,
                   std::function<void(const std::string&)> onError)
    : _client(sc), _transporter(std::make_shared<Transporter>(std::move(socket), this, std::move(owner))) {
    // Capturing the raw this is sound because EndReceive holds the owner while it calls this.
    _transporter->onDisconnect = [this] { Disconnect(); };
    _transporter->onProtocolError = std::move(onError);
    _transporter->Start();
}

void Protocol::Send(const Bytes& packet) {
    if (!packet.empty()) _transporter->Send(packet);
}

void Protocol::ProcessMessage(const Bytes& bytes) {
    if (_client)
        _client->ProcessMessage(bytes);
    else if (lineSink)
        lineSink(bytes);
}

// Only passes the loss on to the client; the transporter is closed separately, through Close.
void Protocol::Disconnect() {
    if (_client) _client->Disconnect();
}

void Protocol::Close() { _transporter->Close(); }

Bytes Protocol::Merge(const Bytes& source, uint8_t append) {
    Bytes out(source);
    out.push_back(append);
    return out;
}

// --- EventManager -----------------------------------------------------------------------------

EventManager::EventManager(LoginAuthReq req, LoginCallBack loginCallBack, LoginClient* c)
    : _req(std::move(req)), _client(c) {
    if (loginCallBack) OnLoginCallBack.push_back(std::move(loginCallBack));
    // The default route leads back to the client; replacing sendLine lets the handshake run
    // without a connection.
    sendLine = [this](const Bytes& line) {
        if (_client) _client->Request(line);
    };
}

// Feeds one received line to the step that waits for it. Lines arriving in the first three states
// listed are ignored, so anything the server sends after the result has no effect.
void EventManager::InvokeCallBack(const Bytes& bytes) {
    std::string line = ToString(bytes);
    switch (_state) {
        case LoginAuthState::Nil:
        case LoginAuthState::SendLogin:
        case LoginAuthState::LoginFinished: break;
        case LoginAuthState::GetChallenge: GetChallenge(line); break;
        case LoginAuthState::GetSecret: GetSecret(line); break;
        case LoginAuthState::LoginResult: LoginResult(line); break;
        default: throw std::out_of_range("login step out of range");
    }
    platform::crypto::Wipe(line.data(), line.size());
}

void EventManager::Request(const Bytes& buf) {
    // Base64 keeps a raw byte 10 in a key or cipher text from being taken for the line feed that
    // ends the message.
    Bytes line = ToBytes(Crypt::Base64Encode(buf) + "\n");
    if (sendLine) sendLine(line);
    platform::crypto::Wipe(line.data(), line.size());
}

void EventManager::GetChallenge(const std::string& line) {
    Bytes challenge = Crypt::Base64Decode(line);
    // A line that does not decode to 8 bytes is skipped without leaving the state, so the next
    // line is tried as the challenge.
    if (challenge.size() != 8) return;
    _challenge.challenge = challenge;
    // The key is kept because GetSecret needs the same one to derive the shared secret.
    _challenge.clientkey = Crypt::RandomKey();
    Request(Crypt::DHExchange(_challenge.clientkey));
    // Moving on after the send is early enough: the next line is cut or read only once this call
    // has returned.
    _state = LoginAuthState::GetSecret;
}

void EventManager::GetSecret(const std::string& line) {
    Bytes serverKey = Crypt::Base64Decode(line);
    if (serverKey.size() != 8) return;
    _challenge.secret = Crypt::DHSecret(serverKey, _challenge.clientkey);
    // The keyed hash of the challenge shows the server that both sides reached the same secret,
    // without sending the secret.
    Request(Crypt::HMAC64(_challenge.challenge, _challenge.secret));
    // The token follows without waiting for an answer, so this one received line causes two sent
    // lines, and the next line received is taken as the result.
    _state = LoginAuthState::SendLogin;
    DoLoginAction();
}

std::string EventManager::EncodeToken(const LoginAuthReq& req) {
    auto b = [](const std::string& s) { return Crypt::Base64Encode(ToBytes(s)); };
    // The order of the seven fields is part of the format. The Base64 alphabet has no '$', so a
    // '$' inside a value cannot be mistaken for a separator: openId "1" becomes "MQ==".
    return b(req.openId) + "$" + b(req.auth) + "$" + b(req.platform) + "$" + b(req.appId) + "$" + b(req.serverId) +
           "$" + b(req.protocol) + "$" + b(req.userData);
}

void EventManager::DoLoginAction() {
    std::string token = EncodeToken(_req);
    Bytes plain = ToBytes(token);
    Request(Crypt::DesEncode(_challenge.secret, plain));
    platform::crypto::Wipe(token.data(), token.size());
    platform::crypto::Wipe(plain.data(), plain.size());
    _state = LoginAuthState::LoginResult;
}

void EventManager::LoginResult(const std::string& line) {
    LoginAuthResp resp;
    // The line is a three-character code, one separator that is not examined, then Base64 text:
    // "200 TQ==" gives code 200 and text "M". Four characters are enough and leave the text empty.
    if (line.size() < 4) throw std::invalid_argument("login result line too short");
    int code = ParseInt(std::string_view(line).substr(0, 3), "status code");
    Bytes textBytes = Crypt::Base64Decode(std::string_view(line).substr(4));
    std::string text = ToString(textBytes);
    platform::crypto::Wipe(textBytes.data(), textBytes.size());
    // With another code the callbacks still run, but get an empty response with port 0.
    if (code == 200) {
        std::vector<std::string> fields(1);
        for (char c : text) {
            // Both characters separate fields: "g$80'u$s$i$8" splits into g, 80, u, s, i and 8.
            if (c == '$' || c == '\'')
                fields.emplace_back();
            else
                fields.back() += c;
        }
        platform::crypto::Wipe(text.data(), text.size());
        // Fields beyond the sixth are ignored. On the wire the secret comes before subid, unlike
        // in LoginAuthResp.
        if (fields.size() < 6) throw std::invalid_argument("login result has fewer than six fields");
        resp.gate = fields[0];
        resp.port = ParseInt(fields[1], "port");
        resp.uid = fields[2];
        resp.secret = fields[3];
        resp.subid = fields[4];
        resp.servertimezone = fields[5];
        platform::crypto::Wipe(fields[3].data(), fields[3].size());
    }
    // Set before the callbacks run, so they see a finished handshake. A throw above leaves the
    // state at LoginResult and reaches the transporter's error path.
    _state = LoginAuthState::LoginFinished;
    auto callbacks = OnLoginCallBack;
    for (auto& cb : callbacks) cb(code, resp);
}

// --- LoginClient ------------------------------------------------------------------------------

std::shared_ptr<LoginClient> LoginClient::Create(std::weak_ptr<NetManager> nmgr) {
    return std::shared_ptr<LoginClient>(new LoginClient(std::move(nmgr)));
}

LoginClient::LoginClient(std::weak_ptr<NetManager> nmgr) : _netManager(std::move(nmgr)) {}

LoginClient::~LoginClient() {
    // No lock is needed: with the last owner gone, completions can no longer lock the client and
    // enter it.
    _disposed = true;
    if (_protocol) _protocol->Close();
    if (_socket) _socket->Close();
}

void LoginClient::Connect(const std::string& host, int port, const LoginAuthReq& req, LoginCallBack loginCallBack) {
    std::shared_ptr<TcpSocket> socket;
    {
        std::shared_ptr<NetManager> keep;  // released after the lock
        std::lock_guard lock(mutex_);
        NetWorkState last = _netWorkState;
        if (last == NetWorkState::Connecting || last == NetWorkState::Connected) {
            GM::Log::d("LoginClient has connect action");
            return;
        }
        if (_disposed) return;
        // Must come before AsyncConnect: a signal left from an earlier attempt would end the wait
        // at once, and resetting later could erase the signal of this one.
        _timeoutEvent.Reset();
        if (!_eventManager) _eventManager = std::make_shared<EventManager>(req, std::move(loginCallBack), this);
        NetWorkChanged(NetWorkState::Connecting, keep);
        // A socket whose attempt ended is not reused: a fresh attempt gets a fresh socket.
        if (!_socket || _socket->IsClosed() || last != NetWorkState::Closed) {
            if (_socket) _socket->Close();
            // OnConnected compares sockets, so a late completion of the replaced one is recognised
            // and leaves the state alone.
            _socket = TcpSocket::Create();
        }
        // A local copy lets the connect start and the wait run without mutex_, which OnConnected
        // needs on its own thread.
        socket = _socket;
    }
    try {
        std::weak_ptr<LoginClient> weak = weak_from_this();
        socket->AsyncConnect(host, port, [weak, socket](std::error_code ec) {
            if (auto self = weak.lock()) self->OnConnected(socket, ec);
        });
    } catch (const std::exception& e) {
        GM::Log::d(std::string("LoginClient connect failed: ") + e.what());
        std::shared_ptr<NetManager> keep;  // released after the lock
        std::lock_guard lock(mutex_);
        if (_netWorkState == NetWorkState::Connecting) NetWorkChanged(NetWorkState::Error, keep);
        return;
    }
    // True means the wait was signalled, by the completion, Disconnect or Dispose, so no timeout
    // is due.
    if (_timeoutEvent.Wait(_timeoutMSec.load())) return;
    std::shared_ptr<NetManager> keep;  // released after the lock
    std::lock_guard lock(mutex_);
    // The completion may have slipped in between the end of the wait and this lock, so the state
    // is checked again.
    if (_netWorkState == NetWorkState::Connecting && !_disposed) NetWorkChanged(NetWorkState::Timeout, keep);
}

void LoginClient::OnConnected(const std::shared_ptr<TcpSocket>& socket, std::error_code ec) {
    {
        std::shared_ptr<NetManager> keep;  // released after the lock
        std::lock_guard lock(mutex_);
        if (!_disposed && socket == _socket) {
            if (!ec) {
                std::weak_ptr<void> owner = weak_from_this();
                // Reading starts inside this constructor. A line arriving on another thread waits
                // in ProcessMessage for the mutex held here, so it is handled after Connected has
                // been reported.
                _protocol = std::make_shared<Protocol>(this, socket, owner,
                                                       [this](const std::string& why) { ProtocolFailed(why); });
                NetWorkChanged(NetWorkState::Connected, keep);
            } else if (_netWorkState != NetWorkState::Timeout) {
                NetWorkChanged(NetWorkState::Error, keep);
            }
        }
    }
    // Signalled after the state change, so the woken Connect does not mistake a finished attempt
    // for a timeout.
    _timeoutEvent.Set();
}

// A line that cannot be processed leaves the handshake stuck: close the connection and say so.
void LoginClient::ProtocolFailed(const std::string& why) {
    GM::Log::d("LoginClient handshake failed: " + why);
    std::shared_ptr<NetManager> keep;  // released after the lock
    std::lock_guard lock(mutex_);
    if (_disposed) return;
    // Closing the transporter first makes the read completion caused by the socket's close return
    // early, so Disconnected does not follow the Error.
    if (_protocol) _protocol->Close();
    if (_socket) _socket->Close();
    NetWorkChanged(NetWorkState::Error, keep);
}

void LoginClient::Disconnect() {
    // Releases a Connect still waiting, before the lock is taken.
    _timeoutEvent.Set();
    std::shared_ptr<NetManager> keep;  // released after the lock
    std::lock_guard lock(mutex_);
    if (_disposed || _netWorkState == NetWorkState::Disconnected) return;
    NetWorkChanged(NetWorkState::Disconnected, keep);
}

void LoginClient::Dispose() {
    _timeoutEvent.Set();
    std::lock_guard lock(mutex_);
    if (!_disposed) {
        if (_protocol) _protocol->Close();
        // Also cancels an attempt still pending, so nothing is reported after the dispose.
        if (_socket) _socket->Close();
        if (_eventManager) _eventManager->Dispose();
    }
    _disposed = true;
}

void LoginClient::Request(const Bytes& packet) {
    std::shared_ptr<Protocol> protocol;
    {
        std::lock_guard lock(mutex_);
        // The copy keeps the protocol alive during the send, which runs without this function
        // holding mutex_.
        protocol = _protocol;
    }
    if (protocol) protocol->Send(packet);
}

void LoginClient::ProcessMessage(const Bytes& bytes) {
    std::shared_ptr<EventManager> em;
    {
        std::lock_guard lock(mutex_);
        if (_disposed) return;  // a line still in the buffer when the client was disposed
        // The handshake step and its login callbacks run after this lock is released, on a copy
        // that keeps the event manager alive.
        em = _eventManager;
    }
    if (em) em->InvokeCallBack(bytes);
}

void LoginClient::NetWorkChanged(NetWorkState state) {
    // Declared before the lock on purpose: locals are destroyed in reverse order, so the mutex is
    // free before the manager can be.
    std::shared_ptr<NetManager> keep;
    std::lock_guard lock(mutex_);
    NetWorkChanged(state, keep);
}

// Reports in order, so under the lock. The manager is handed back to the caller, which releases it
// after the lock: when the last owner let go meanwhile, its destructor joins the login thread,
// which may be waiting for this lock.
void LoginClient::NetWorkChanged(NetWorkState state, std::shared_ptr<NetManager>& keep) {
    // Callers already hold mutex_, which works because it is recursive.
    std::lock_guard lock(mutex_);
    _netWorkState = state;
    if (stateObserver) stateObserver(state);
    keep = _netManager.lock();
    if (keep) keep->ReportLoginState(weak_from_this(), state);
}

}  // namespace Net
