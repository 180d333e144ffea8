// The engine log: every line goes to standard error unchanged, from any thread.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <string_view>

namespace platform {

enum class LogLevel { Info, Warning, Error, Debug };

class EngineLog {
public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    // What the libraries under the seams say about themselves (the sound library's diagnostics):
    // written only while debug lines are on (`--log d`), otherwise dropped.
    static void Debug(std::string_view message) {
        if (debug_) Write(LogLevel::Debug, message);
    }
    static void SetDebug(bool on) { debug_ = on; }
    static bool debug() { return debug_; }
    static void Write(LogLevel level, std::string_view message);

    // An exception that reached the engine (a component's call, a task, a queued call) and ends
    // there: written as an error line, then handed to the observer (main thread).
    static void Uncaught(const std::exception& error);
    using UncaughtObserver = std::function<void(const std::exception&)>;
    // The host's: script errors are counted and shown. Pass nothing to remove.
    static void SetUncaughtObserver(UncaughtObserver observer);

    // Tests and tools may watch the log; the sink sees every line as written. Pass nothing to remove.
    using Sink = std::function<void(LogLevel, std::string_view)>;
    static void SetSink(Sink sink);
    // Whether lines still go to standard error while a sink is set (default: yes).
    static void SetEcho(bool echo);

private:
    static inline std::atomic<bool> debug_{false};
};

}  // namespace platform
