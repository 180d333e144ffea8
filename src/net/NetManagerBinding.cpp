// Script binding of the network manager and its records. Byte arrays (game messages, requests)
// travel as Lua strings; a request is the whole string, sent as one frame.
#include "net/NetManagerBinding.h"

#include "net/NetManager.h"
#include "platform/lua/Binding.h"
#include "util/MemoryStream.h"

namespace Net {

// Script-side callback types are adapted to the manager's own here. LoginFn and MsgFn differ from
// the manager's listener types, taking a shared record and a byte array by value, while StateFn
// and StatusFn match theirs exactly and can be moved straight through.
void BindNetManager(platform::lua::State& state) {
    using platform::lua::Bind;
    platform::lua::BindEnum<NetWorkState>(state, "Net.NetWorkState",
                                          {{"Closed", NetWorkState::Closed},
                                           {"Connecting", NetWorkState::Connecting},
                                           {"Connected", NetWorkState::Connected},
                                           {"Disconnected", NetWorkState::Disconnected},
                                           {"Timeout", NetWorkState::Timeout},
                                           {"Error", NetWorkState::Error}});

    Bind<LoginAuthReq>(state, "Net.LoginAuthReq")
        .Constructor<>()
        .Property("openId", &LoginAuthReq::openId)
        .Property("auth", &LoginAuthReq::auth)
        .Property("platform", &LoginAuthReq::platform)
        .Property("appId", &LoginAuthReq::appId)
        .Property("serverId", &LoginAuthReq::serverId)
        .Property("protocol", &LoginAuthReq::protocol)
        .Property("userData", &LoginAuthReq::userData);

    Bind<LoginAuthResp>(state, "Net.LoginAuthResp")
        .Constructor<>()
        .Property("gate", &LoginAuthResp::gate)
        .Property("port", &LoginAuthResp::port)
        .Property("uid", &LoginAuthResp::uid)
        .Property("subid", &LoginAuthResp::subid)
        .Property("secret", &LoginAuthResp::secret)
        .Property("servertimezone", &LoginAuthResp::servertimezone);

    using StateFn = std::function<void(NetWorkState)>;
    using LoginFn = std::function<void(int, std::shared_ptr<LoginAuthResp>)>;
    using StatusFn = std::function<void(bool)>;
    using MsgFn = std::function<void(Bytes)>;
    // The manager's constructor is private, so scripts get it from Create as a shared pointer. The
    // lambdas also settle which overload is meant: ConnectLoginServerFunc, ConnectGameServerFunc
    // and ProcessGameStatus each have a second form, so a bare member pointer would be ambiguous.
    // The forms that take a generation or a client stay out of the scripts' reach.
    Bind<NetManager>(state, "Net.NetManager")
        .Factory([](StateFn onEvent) { return NetManager::Create(std::move(onEvent)); })
        .Method("Dispose", [](NetManager* self) { self->Dispose(); })
        .Method("IsNetConnected", [](NetManager* self) { return self->IsNetConnected(); })
        .Method("NetWorkStateChanged", [](NetManager* self, NetWorkState s) { self->NetWorkStateChanged(s); })
        .Method("ConnectLoginServer",
                [](NetManager* self, const std::string& url, int port, std::shared_ptr<LoginAuthReq> req,
                   LoginFn onLoginStatus) {
                    // Stays empty when the script gave no callback. Wrapping an empty
                    // onLoginStatus would yield a listener that looks set but throws
                    // std::bad_function_call when it is called.
                    NetManager::LoginListener listener;
                    // Each result reaches the script as a record of its own, which it may keep.
                    if (onLoginStatus)
                        listener = [onLoginStatus](int code, const LoginAuthResp& r) {
                            onLoginStatus(code, std::make_shared<LoginAuthResp>(r));
                        };
                    // A missing request becomes a default-constructed one instead of a null
                    // dereference. A given request is copied into a temporary, so this connect
                    // works from the values it holds now and later script edits to the record do
                    // not reach it.
                    self->ConnectLoginServer(url, port, req ? *req : LoginAuthReq(), std::move(listener));
                })
        .Method("ConnectLoginServerFunc", [](NetManager* self) { self->ConnectLoginServerFunc(); })
        .Method("DisposeLoginConnect", [](NetManager* self) { self->DisposeLoginConnect(); })
        .Method("ConnectGameServer",
                [](NetManager* self, const std::string& url, int port, StatusFn onGameStatus, MsgFn onGameMsg) {
                    NetManager::GameMsgListener msg;
                    // onGameMsg takes its bytes by value, so the script function gets its own copy
                    // of each message. Without a callback msg stays empty, like the login listener
                    // above.
                    if (onGameMsg) msg = [onGameMsg](const Bytes& b) { onGameMsg(b); };
                    self->ConnectGameServer(url, port, std::move(onGameStatus), std::move(msg));
                })
        .Method("ConnectGameServerFunc", [](NetManager* self) { self->ConnectGameServerFunc(); })
        .Method("DisposeGameConnect", [](NetManager* self) { self->DisposeGameConnect(); })
        .Method("ProcessGameStatus", [](NetManager* self, bool isConnect) { self->ProcessGameStatus(isConnect); })
        .Method("ProcessGameMsg", [](NetManager* self, Bytes data) { self->ProcessGameMsg(data); })
        .Method("SendRequest", [](NetManager* self, Bytes stream) { self->SendRequest(stream); })
        // A memory stream sends its whole content, whatever its position.
        .Method("SendRequest", [](NetManager* self, std::shared_ptr<utils::MemoryStream> stream) {
            // The two SendRequest bindings share a name and differ in argument type. A null stream
            // is turned into a binding error here, before ToArray would be called through it.
            if (!stream) throw platform::lua::BindingError("SendRequest: memory stream or byte string expected");
            self->SendRequest(stream->ToArray());
        });
}

}  // namespace Net
