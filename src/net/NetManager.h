// The scripts' entry to networking: the login connection, the game connection, and the network
// thread that moves received game frames toward the main thread. Every notification reaches its
// listeners on the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

#include "net/ByteStream.h"
#include "net/GameClient.h"
#include "net/LoginClient.h"
#include "net/LoginTypes.h"
#include "platform/net/Event.h"
#include "platform/net/Thread.h"

namespace Net {

enum class ConnectState { ConnectedGame = 0, Disconnect = 1, Quit = 2 };

class NetManager : public std::enable_shared_from_this<NetManager> {
public:
    using StateListener = std::function<void(NetWorkState)>;
    using LoginListener = std::function<void(int, const LoginAuthResp&)>;
    using GameStatusListener = std::function<void(bool)>;
    using GameMsgListener = std::function<void(const Bytes&)>;

    // Clients and queued calls refer to the manager weakly, so it is always shared.
    static std::shared_ptr<NetManager> Create(StateListener onEvent);
    ~NetManager();
    NetManager(const NetManager&) = delete;
    NetManager& operator=(const NetManager&) = delete;

    void ConnectLoginServer(const std::string& url, int port, const LoginAuthReq& aReq, LoginListener onLoginStatus);
    void ConnectLoginServerFunc();
    void DisposeLoginConnect();
    void ConnectGameServer(const std::string& url, int port, GameStatusListener onGameStatus,
                           GameMsgListener onGameMsg);
    void ConnectGameServerFunc();
    void DisposeGameConnect();
    // Throws when there is no game client.
    void SendRequest(const Bytes& stream);
    bool IsNetConnected() const;
    void NetWorkStateChanged(NetWorkState state);
    // A state of one of the manager's login clients; dropped when that client is disposed before
    // the report reaches the main thread.
    void ReportLoginState(std::weak_ptr<LoginClient> from, NetWorkState state);
    void ProcessGameStatus(bool isConnect);
    void ProcessGameMsg(const Bytes& data);
    // The same for a report of one of the manager's game clients: dropped when that client is
    // disposed before the report reaches the main thread, unless the dispose itself made it (its
    // final close).
    void ProcessGameStatus(bool isConnect, std::weak_ptr<GameClient> from, bool madeByDispose);
    void Dispose();

    ConnectState connectState() const { return connectState_.load(); }
    std::shared_ptr<LoginClient> loginClient() const;
    std::shared_ptr<GameClient> gameClient() const;

private:
    // A status checked against its game client (`from`), or delivered unchecked (nothing).
    void DeliverGameStatus(bool isConnect, std::optional<std::weak_ptr<GameClient>> from);
    NetManager() = default;
    void NetFunc(std::stop_token token);
    void ConnectLoginServerFunc(uint64_t gen);
    void ConnectGameServerFunc(uint64_t gen);
    void ProcessLoginResp(int code, const LoginAuthResp& resp, std::weak_ptr<LoginClient> from);
    void SetConnectState(ConnectState s);

    mutable std::mutex listenerMutex_;
    std::vector<StateListener> OnNetWorkStateChangedEvent;
    std::vector<LoginListener> loginStatusCallback;
    std::vector<GameStatusListener> gameStatusCallback;
    std::vector<GameMsgListener> gameMsgCallback;

    std::atomic<ConnectState> connectState_{ConnectState::Disconnect};
    platform::net::WakeSignal wake_;

    mutable std::mutex mutex_;  // the clients, threads and connect arguments
    platform::net::StoppableThread netThread;
    platform::net::StoppableThread connectLoginThread;
    platform::net::StoppableThread connectGameThread;
    // Clients and threads of earlier connects that the scripts replaced without disposing them;
    // they keep running until the manager is disposed.
    std::vector<std::shared_ptr<LoginClient>> formerLoginClients_;
    std::vector<std::shared_ptr<GameClient>> formerGameClients_;
    std::vector<platform::net::StoppableThread> formerThreads_;
    std::shared_ptr<LoginClient> loginClient_;
    std::string loginUrl;
    int loginPort = 0;
    LoginAuthReq loginaReq;
    std::shared_ptr<GameClient> gameClient_;
    std::string gameUrl;
    int gamePort = 0;
    std::atomic<bool> disposed_{false};
    // Bumped by each dispose, so a connect thread that had not made its client yet gives up.
    uint64_t loginGen_ = 0;
    uint64_t gameGen_ = 0;
};

}  // namespace Net
