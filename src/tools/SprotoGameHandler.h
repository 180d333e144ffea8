// The development game server's sproto mode: a Lua script answers the requests of one connection.
// Each frame body is a packed sproto message: a `package` header (`type`, the protocol tag, and
// `session`) followed by the request; the answer is a packed header with the same session followed by
// the response, or nothing when the request carries no session.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "tools/GameEchoServer.h"

namespace platform::lua {
class State;
class TimeLimit;
}  // namespace platform::lua

namespace Net {

// What one connection's script may take. The script runs peers' requests, and a bug in it (a loop, a
// table that grows per request) must cost that connection, not the server.
struct HandlerBudget {
    static constexpr int kDefaultMs = 1000;
    static constexpr size_t kDefaultBytes = size_t{64} << 20;
    // Running time of one request (and of loading the script). Lua runs finalizers with hooks off,
    // and one library call runs no instructions: neither is cut short.
    std::chrono::milliseconds time{kDefaultMs};
    // Bytes the connection's Lua state may hold, the script and everything it keeps included.
    size_t memoryBytes = kDefaultBytes;
    // Set when the server stops: the running request ends at once.
    const std::atomic<bool>* stop = nullptr;
};

class SprotoGameHandler {
public:
    // Loads the binary schema into a Lua state of its own and runs the script, which returns a table
    // of handlers by protocol name: `function(request, session) return response end`. The schema
    // needs a type "package" with the integer fields `type` and `session`. Throws on a bad schema or
    // script (the message says which), HandlerBudgetExceeded when loading goes over the budget.
    SprotoGameHandler(const std::string& schemaBytes, const std::string& scriptPath, HandlerBudget budget = {});
    ~SprotoGameHandler();
    SprotoGameHandler(const SprotoGameHandler&) = delete;
    SprotoGameHandler& operator=(const SprotoGameHandler&) = delete;

    // The reply body for one request body, or nothing to send. A damaged request, an unknown
    // protocol, a missing handler or a failing handler throws; the connection may go on. A request
    // over the budget throws HandlerBudgetExceeded; the connection may not.
    std::optional<std::string> Handle(const std::string& body);
    // The name of the protocol the last Handle call dispatched ("" before the header was read).
    const std::string& lastProtocol() const { return lastProtocol_; }

private:
    // Runs `call` under the budget; going over it becomes HandlerBudgetExceeded naming what() ran.
    template <class What, class Call>
    void Budgeted(What&& what, Call&& call);

    HandlerBudget budget_;
    // Declared before the state, which closes first.
    std::unique_ptr<platform::lua::TimeLimit> limit_;
    std::unique_ptr<platform::lua::State> lua_;
    int dispatch_ = 0;  // registry slot of the dispatch function
    int current_ = 0;   // registry slot of the function naming the protocol being dispatched
    std::string lastProtocol_;
};

}  // namespace Net
