// The run loop of every `larkmoor serve` server: start, say where, wait for Ctrl-C or SIGTERM, stop.
#pragma once

#include <functional>

// Blocks SIGINT and SIGTERM first, so that no thread the server starts takes them; `start` binds and
// returns the port, `announce` says where it listens, and `stop` runs once a stop signal arrived.
void ServeUntilStopped(const std::function<int()>& start, const std::function<void(int)>& announce,
                       const std::function<void()>& stop);
