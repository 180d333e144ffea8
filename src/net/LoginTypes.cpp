#include "net/LoginTypes.h"

#include <openssl/crypto.h>

#include <cstdlib>

namespace Net {

const char* ToString(NetWorkState state) {
    switch (state) {
        case NetWorkState::Closed: return "Closed";
        case NetWorkState::Connecting: return "Connecting";
        case NetWorkState::Connected: return "Connected";
        case NetWorkState::Disconnected: return "Disconnected";
        case NetWorkState::Timeout: return "Timeout";
        case NetWorkState::Error: return "Error";
    }
    return "Unknown";
}

std::string LoginAuthReq::DefaultAuth() {
    const char* v = std::getenv(kAuthSetting);
    return v ? std::string(v) : std::string("1");
}

AuthChallenge::~AuthChallenge() {
    OPENSSL_cleanse(clientkey.data(), clientkey.size());
    OPENSSL_cleanse(challenge.data(), challenge.size());
    OPENSSL_cleanse(secret.data(), secret.size());
}

}  // namespace Net
