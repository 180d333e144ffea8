// The records and states of the login connection.
#pragma once

#include <string>

#include "net/ByteStream.h"

namespace Net {

enum class NetWorkState { Closed = 0, Connecting = 1, Connected = 2, Disconnected = 3, Timeout = 4, Error = 5 };
enum class LoginAuthState {
    Nil = 0,
    GetChallenge = 1,
    GetSecret = 2,
    SendLogin = 3,
    LoginResult = 4,
    LoginFinished = 5
};
enum class TransportState { ReadHead = 1, ReadBody = 2, Closed = 3 };

const char* ToString(NetWorkState state);

// The login request; its owner fills it and the network manager passes it on unchanged.
struct LoginAuthReq {
    // The built-in credential is a setting: the environment variable LARKMOOR_LOGIN_AUTH when set,
    // otherwise the historical default "1".
    static constexpr const char* kAuthSetting = "LARKMOOR_LOGIN_AUTH";
    static std::string DefaultAuth();

    std::string openId = "1";
    std::string auth = DefaultAuth();
    std::string platform = "toutiao";
    std::string appId = "3";
    std::string serverId = "1";
    std::string protocol = "tcp";
    std::string userData = "test";
};

// The keys of one handshake; wiped when dropped.
struct AuthChallenge {
    AuthChallenge() : clientkey(8, 0), challenge(8, 0), secret(8, 0) {}
    ~AuthChallenge();
    AuthChallenge(const AuthChallenge&) = delete;
    AuthChallenge& operator=(const AuthChallenge&) = delete;
    Bytes clientkey;
    Bytes challenge;
    Bytes secret;
};

// The login result. `secret` is a credential for the game connection: it is never logged.
struct LoginAuthResp {
    std::string gate;
    int port = 0;
    std::string uid;
    std::string subid;
    std::string secret;
    std::string servertimezone;
};

}  // namespace Net
