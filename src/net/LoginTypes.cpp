// Names of the login connection's states, and its default credential.
#include "net/LoginTypes.h"

#include <cstdlib>

#include "platform/crypto/Wipe.h"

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
    // Reached only by a value cast from outside the six named states.
    return "Unknown";
}

std::string LoginAuthReq::DefaultAuth() {
    const char* v = std::getenv(kAuthSetting);
    // A variable set to nothing counts as set; only an absent one gives "1".
    return v ? std::string(v) : std::string("1");
}

AuthChallenge::~AuthChallenge() {
    platform::crypto::Wipe(clientkey.data(), clientkey.size());
    platform::crypto::Wipe(challenge.data(), challenge.size());
    platform::crypto::Wipe(secret.data(), secret.size());
}

}  // namespace Net
