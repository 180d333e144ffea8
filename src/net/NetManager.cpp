// The scripts' networking entry: login and game connections and the network thread.
#include "net/NetManager.h"

#include <optional>
#include <stdexcept>

#include "platform/engine/Dispatcher.h"
#include "util/Log.h"

namespace Net {

using platform::MainThreadDispatcher;

std::shared_ptr<NetManager> NetManager::Create(StateListener onEvent) {
    auto m = std::shared_ptr<NetManager>(new NetManager());
    if (onEvent) m->OnNetWorkStateChangedEvent.push_back(std::move(onEvent));
    // The thread does not own the manager: dropping the manager disposes it, which joins the thread.
    NetManager* raw = m.get();
    m->netThread = platform::net::StoppableThread([raw](std::stop_token token) { raw->NetFunc(token); });
    return m;
}

NetManager::~NetManager() {
    Dispose();
    // Script functions must be released on the main thread.
    if (!MainThreadDispatcher::Instance().IsMainThread()) {
        auto holder = std::make_shared<std::tuple<std::vector<StateListener>, std::vector<LoginListener>,
                                                  std::vector<GameStatusListener>, std::vector<GameMsgListener>>>(
            std::move(OnNetWorkStateChangedEvent), std::move(loginStatusCallback), std::move(gameStatusCallback),
            std::move(gameMsgCallback));
        // The task does nothing when run; what matters is that it holds the last reference to the
        // listeners, which are destroyed with it.
        MainThreadDispatcher::Instance().Enqueue([holder] {});
    }
}

void NetManager::SetConnectState(ConnectState s) {
    // Stored before the wake-up, so the network thread sees the new state when it looks.
    connectState_ = s;
    wake_.Notify();
}

// Waits for a frame or a state change instead of spinning; each pass does what the polling loop
// would: up to five frames while the game is connected, nothing otherwise, and ends on Quit.
void NetManager::NetFunc(std::stop_token token) {
    while (!token.stop_requested()) {
        ConnectState state = connectState_.load();
        if (state == ConnectState::Quit) return;
        if (state == ConnectState::ConnectedGame) {
            std::shared_ptr<GameClient> client;
            {
                std::lock_guard lock(mutex_);
                // The copy keeps the client alive through the dispatch, even if the game
                // connection is disposed meanwhile.
                client = gameClient_;
            }
            std::shared_ptr<TcpClientSocket> socket = client ? client->socket() : nullptr;
            if (socket) {
                socket->Dispatch(5);
                // More frames than one pass takes: with 12 queued the passes handle 5, 5 and 2,
                // and stop and state are checked between them. Waiting here instead would leave
                // queued frames lying.
                if (socket->PendingFrames() > 0) continue;
            }
        }
        wake_.Wait(1000);
    }
}

std::shared_ptr<LoginClient> NetManager::loginClient() const {
    std::lock_guard lock(mutex_);
    return loginClient_;
}
std::shared_ptr<GameClient> NetManager::gameClient() const {
    std::lock_guard lock(mutex_);
    return gameClient_;
}

// --- login --------------------------------------------------------------------------------------

void NetManager::ConnectLoginServer(const std::string& url, int port, const LoginAuthReq& aReq,
                                    LoginListener onLoginStatus) {
    if (disposed_) return;
    {
        std::lock_guard lock(listenerMutex_);
        // A new connect replaces the former listeners, so a call without a listener leaves none.
        loginStatusCallback.clear();
        if (onLoginStatus) loginStatusCallback.push_back(std::move(onLoginStatus));
    }
    std::lock_guard lock(mutex_);
    loginUrl = url;
    loginPort = port;
    loginaReq = aReq;
    // An earlier connect may still be running. Its thread is set aside, so this call need not wait
    // for it, and Dispose stops it later.
    if (connectLoginThread.Joinable()) formerThreads_.push_back(std::move(connectLoginThread));
    NetManager* self = this;
    // Taken now and not in the thread: a dispose between this call and the thread's start must
    // make the thread give up.
    uint64_t gen = loginGen_;
    connectLoginThread =
        platform::net::StoppableThread([self, gen](std::stop_token) { self->ConnectLoginServerFunc(gen); });
}

// Runs the connect on the calling thread, under whatever generation is current at the call.
void NetManager::ConnectLoginServerFunc() {
    uint64_t gen;
    {
        std::lock_guard lock(mutex_);
        gen = loginGen_;
    }
    ConnectLoginServerFunc(gen);
}

void NetManager::ConnectLoginServerFunc(uint64_t gen) {
    auto client = LoginClient::Create(weak_from_this());
    std::string url;
    int port;
    LoginAuthReq req;
    {
        std::lock_guard lock(mutex_);
        // If the thread was started with generation 3 and a dispose raised it to 4, it returns
        // here and its client is never published or connected.
        if (disposed_ || gen != loginGen_) return;
        // A replaced client is kept, not dropped, so that Dispose can still end its connect wait.
        if (loginClient_) formerLoginClients_.push_back(loginClient_);
        loginClient_ = client;
        // Copied out because Connect blocks until the attempt ends, and mutex_ must stay free for
        // others meanwhile.
        url = loginUrl;
        port = loginPort;
        req = loginaReq;
    }
    std::weak_ptr<NetManager> weak = weak_from_this();
    // The client stores this callback in its event manager; a strong reference to the client would
    // form a cycle and keep it alive forever.
    std::weak_ptr<LoginClient> from = client;
    client->Connect(url, port, req, [weak, from](int code, const LoginAuthResp& resp) {
        if (auto m = weak.lock()) m->ProcessLoginResp(code, resp, from);
    });
}

void NetManager::DisposeLoginConnect() {
    std::shared_ptr<LoginClient> client;
    platform::net::StoppableThread thread;
    {
        std::lock_guard lock(mutex_);
        ++loginGen_;
        client = std::move(loginClient_);
        // Taken out so that the join happens without mutex_: the connect thread itself needs that
        // mutex, and joining under it could deadlock.
        thread = std::move(connectLoginThread);
    }
    // Dispose ends the client's connect wait, so the join below is short. No sweep after the join:
    // a connect thread checks the generation and stores its client under one lock, so whatever
    // client is there now belongs to a newer connect (one a listener started) and must live.
    if (client) client->Dispose();
    thread.Stop();
}

namespace {

// A report that waited for the main thread while its login client was disposed belongs to a
// connection the scripts gave up; the listeners may already be those of a newer connect.
bool FromDisposedClient(const std::weak_ptr<LoginClient>& from, const char* what) {
    auto client = from.lock();
    if (client && !client->Disposed()) return false;
    GM::Log::d(std::string("late login ") + what + " of a disposed connection dropped");
    return true;
}

// The same for a game client: the scripts may have connected anew, with new listeners.
bool FromDisposedGame(const std::weak_ptr<GameClient>& from, const char* what) {
    auto client = from.lock();
    if (client && !client->Disposed()) return false;
    GM::Log::d(std::string("late game ") + what + " of a disposed connection dropped");
    return true;
}

}  // namespace

void NetManager::ProcessLoginResp(int code, const LoginAuthResp& resp, std::weak_ptr<LoginClient> from) {
    std::weak_ptr<NetManager> weak = weak_from_this();
    MainThreadDispatcher::Instance().Enqueue([weak, code, resp, from] {
        auto m = weak.lock();
        if (!m || FromDisposedClient(from, "result")) return;
        std::vector<LoginListener> listeners;
        {
            std::lock_guard lock(m->listenerMutex_);
            // A listener may start a new connect, which locks listenerMutex_ and clears this list.
            // The copy lets it do so without a deadlock and without breaking the loop.
            listeners = m->loginStatusCallback;
        }
        for (auto& l : listeners) l(code, resp);
    });
}

void NetManager::ReportLoginState(std::weak_ptr<LoginClient> from, NetWorkState state) {
    std::weak_ptr<NetManager> weak = weak_from_this();
    MainThreadDispatcher::Instance().Enqueue([weak, from, state] {
        auto m = weak.lock();
        if (!m || FromDisposedClient(from, "state")) return;
        m->NetWorkStateChanged(state);  // on the main thread: delivered at once
    });
}

// Delivers a state without checking where it came from; ReportLoginState does that check before
// calling.
void NetManager::NetWorkStateChanged(NetWorkState state) {
    std::weak_ptr<NetManager> weak = weak_from_this();
    MainThreadDispatcher::Instance().Enqueue([weak, state] {
        auto m = weak.lock();
        if (!m) return;
        std::vector<StateListener> listeners;
        {
            std::lock_guard lock(m->listenerMutex_);
            listeners = m->OnNetWorkStateChangedEvent;
        }
        for (auto& l : listeners) l(state);
    });
}

// --- game ---------------------------------------------------------------------------------------

void NetManager::ConnectGameServer(const std::string& url, int port, GameStatusListener onGameStatus,
                                   GameMsgListener onGameMsg) {
    if (disposed_) return;
    {
        std::lock_guard lock(listenerMutex_);
        // Both lists are replaced together, so status and message listeners belong to the same
        // connect.
        gameStatusCallback.clear();
        gameMsgCallback.clear();
        if (onGameStatus) gameStatusCallback.push_back(std::move(onGameStatus));
        if (onGameMsg) gameMsgCallback.push_back(std::move(onGameMsg));
    }
    std::lock_guard lock(mutex_);
    gameUrl = url;
    gamePort = port;
    if (connectGameThread.Joinable()) formerThreads_.push_back(std::move(connectGameThread));
    NetManager* self = this;
    // As for the login, the generation is fixed at the call, so a dispose before the thread runs
    // cancels the connect.
    uint64_t gen = gameGen_;
    connectGameThread =
        platform::net::StoppableThread([self, gen](std::stop_token) { self->ConnectGameServerFunc(gen); });
}

void NetManager::ConnectGameServerFunc() {
    uint64_t gen;
    {
        std::lock_guard lock(mutex_);
        gen = gameGen_;
    }
    ConnectGameServerFunc(gen);
}

void NetManager::ConnectGameServerFunc(uint64_t gen) {
    auto client = GameClient::Create(weak_from_this());
    std::string url;
    int port;
    {
        std::lock_guard lock(mutex_);
        // Check and publication share one lock, so a dispose either finds this client in
        // gameClient_ or makes the thread return here.
        if (disposed_ || gen != gameGen_) return;
        if (gameClient_) formerGameClients_.push_back(gameClient_);
        gameClient_ = client;
        url = gameUrl;
        port = gamePort;
    }
    if (auto socket = client->socket()) {
        // Set before connecting, so even the first frame wakes the network thread, which would
        // otherwise sit in its wait.
        socket->SetFrameListener([this] { wake_.Notify(); });
        socket->Connect(url, port);
    }
}

void NetManager::DisposeGameConnect() {
    std::shared_ptr<GameClient> client;
    platform::net::StoppableThread thread;
    {
        std::lock_guard lock(mutex_);
        ++gameGen_;
        // Leaves gameClient_ empty, so SendRequest throws and IsNetConnected returns false from
        // here on, until another connect publishes a client.
        client = std::move(gameClient_);
        thread = std::move(connectGameThread);
    }
    // Dispose reports the close (at once on the main thread, where the listener may connect again)
    // and wakes the connect wait. As for the login, a client there after the join is a newer one.
    if (client) client->Dispose();
    thread.Stop();
}

void NetManager::SendRequest(const Bytes& stream) {
    // The local copy keeps the client usable during the send, even if another thread disposes the
    // connection.
    auto client = gameClient();
    if (!client) throw std::runtime_error("Object reference not set to an instance of an object (no game connection)");
    client->SendRequest(stream);
}

bool NetManager::IsNetConnected() const {
    auto client = gameClient();
    auto socket = client ? client->socket() : nullptr;
    return socket && socket->Connected();
}

void NetManager::ProcessGameStatus(bool isConnect) { DeliverGameStatus(isConnect, std::nullopt); }

void NetManager::ProcessGameStatus(bool isConnect, std::weak_ptr<GameClient> from, bool madeByDispose) {
    // A close reported by Dispose comes from a client that is already disposed, so the origin
    // check would drop it. Leaving out the origin lets it through to the listeners.
    DeliverGameStatus(isConnect, madeByDispose ? std::nullopt : std::optional(from));
}

void NetManager::DeliverGameStatus(bool isConnect, std::optional<std::weak_ptr<GameClient>> from) {
    std::weak_ptr<NetManager> weak = weak_from_this();
    MainThreadDispatcher::Instance().Enqueue([weak, isConnect, from] {
        auto m = weak.lock();
        // Without an origin there is nothing to check, and the status is delivered.
        if (!m || (from && FromDisposedGame(*from, "status"))) return;
        std::vector<GameStatusListener> listeners;
        {
            std::lock_guard lock(m->listenerMutex_);
            listeners = m->gameStatusCallback;
        }
        for (auto& l : listeners) l(isConnect);
    });
    // Changed here rather than in the queued task, so dispatching need not wait for the main
    // thread. Quit is kept: it is what ends NetFunc.
    if (connectState_ != ConnectState::Quit)
        SetConnectState(isConnect ? ConnectState::ConnectedGame : ConnectState::Disconnect);
}

void NetManager::ProcessGameMsg(const Bytes& data) {
    std::weak_ptr<NetManager> weak = weak_from_this();
    // The task carries its own copy of the bytes, so the caller's buffer may go before the
    // listeners run.
    MainThreadDispatcher::Instance().Enqueue([weak, data] {
        auto m = weak.lock();
        if (!m) return;
        std::vector<GameMsgListener> listeners;
        {
            std::lock_guard lock(m->listenerMutex_);
            listeners = m->gameMsgCallback;
        }
        for (auto& l : listeners) l(data);
    });
}

void NetManager::Dispose() {
    // The exchange lets only the first call through, so the destructor's call after an explicit
    // Dispose does nothing.
    if (disposed_.exchange(true)) return;
    // Wakes the network thread and gives it a reason to return, before the stop below waits for
    // it.
    SetConnectState(ConnectState::Quit);
    platform::net::StoppableThread net;
    {
        std::lock_guard lock(mutex_);
        // Moved out so that the stop runs without mutex_, which NetFunc takes to read the game
        // client.
        net = std::move(netThread);
    }
    net.Stop();
    // These two also raise the generations, so connect threads not yet past their check will not
    // publish a client.
    DisposeLoginConnect();
    DisposeGameConnect();
    std::vector<std::shared_ptr<LoginClient>> logins;
    std::vector<std::shared_ptr<GameClient>> games;
    std::vector<platform::net::StoppableThread> threads;
    {
        std::lock_guard lock(mutex_);
        // Swapped out under the lock and worked through without it, because the threads stopped
        // below may still need mutex_.
        logins.swap(formerLoginClients_);
        games.swap(formerGameClients_);
        threads.swap(formerThreads_);
    }
    // Clients go before threads: disposing a login client ends its connect wait, so stopping its
    // thread does not have to sit out the timeout.
    for (auto& c : logins) c->Dispose();
    for (auto& c : games) c->Dispose();
    for (auto& t : threads) t.Stop();
    // Threads that made a client only after the lists were taken.
    std::lock_guard lock(mutex_);
    for (auto& c : formerLoginClients_) c->Dispose();
    for (auto& c : formerGameClients_) c->Dispose();
}

}  // namespace Net
