// The script errors of a run as the author meets them: the boot's failure, and every script error that
// reaches the host afterwards (a hook, a callback, a task), counted for --strict and shown by the error
// screen. Each is logged once, where it happens; this only keeps count and tells the screen.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace Larkmoor {

struct ScriptErrorReport {
    std::string message;    // the Lua message, naming the source file ("game/rules.lua:101: ...")
    std::string traceback;  // empty when there is none
    bool boot = false;      // the script environment did not boot
};

class ScriptErrors {
public:
    // The boot failed: a script error, or what the host needs and did not find (the script manifest,
    // "GetContainer"). Counted as a script error only when it is one.
    static void BootFailed(const std::exception& error);
    // An exception that reached the engine and ended there: counted and shown when it is a script's.
    static void Uncaught(const std::exception& error);

    // Script errors since the run began, the boot's included.
    static long count() { return count_; }

    // Told of every error counted and of every failed boot (main thread): the error screen.
    using Listener = std::function<void(const ScriptErrorReport&)>;
    static void SetListener(Listener listener) { listener_ = std::move(listener); }

    // A new run.
    static void Reset();

private:
    static void Tell(const ScriptErrorReport& report);
    static inline long count_ = 0;
    static inline Listener listener_;
};

}  // namespace Larkmoor
