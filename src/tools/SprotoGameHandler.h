// The development game server's sproto mode: a Lua script answers the requests of one connection.
// Each frame body is a packed sproto message: a `package` header (`type`, the protocol tag, and
// `session`) followed by the request; the answer is a packed header with the same session followed by
// the response, or nothing when the request carries no session.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace platform::lua {
class State;
}

namespace Net {

class SprotoGameHandler {
public:
    // Loads the binary schema into a Lua state of its own and runs the script, which returns a table
    // of handlers by protocol name: `function(request, session) return response end`. The schema
    // needs a type "package" with the integer fields `type` and `session`. Throws on a bad schema or
    // script (the message says which).
    SprotoGameHandler(const std::string& schemaBytes, const std::string& scriptPath);
    ~SprotoGameHandler();
    SprotoGameHandler(const SprotoGameHandler&) = delete;
    SprotoGameHandler& operator=(const SprotoGameHandler&) = delete;

    // The reply body for one request body, or nothing to send. A damaged request, an unknown
    // protocol, a missing handler or a failing handler throws; the connection may go on.
    std::optional<std::string> Handle(const std::string& body);
    // The name of the protocol the last Handle call dispatched ("" before the header was read).
    const std::string& lastProtocol() const { return lastProtocol_; }

private:
    std::unique_ptr<platform::lua::State> lua_;
    int dispatch_ = 0;  // registry slot of the dispatch function
    std::string lastProtocol_;
};

}  // namespace Net
