// The engine log's single sink, guarded so that socket and worker threads may write at once.
#include "platform/engine/EngineLog.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace platform {
namespace {
std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}
EngineLog::Sink& CurrentSink() {
    static EngineLog::Sink sink;
    return sink;
}
bool echoToStderr = true;
EngineLog::UncaughtObserver& Observer() {
    static EngineLog::UncaughtObserver observer;
    return observer;
}
}  // namespace

void EngineLog::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(LogMutex());
    if (CurrentSink()) CurrentSink()(level, message);
    if (echoToStderr || !CurrentSink()) {
        std::string line(message);
        line.push_back('\n');
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
}

void EngineLog::Uncaught(const std::exception& error) {
    Write(LogLevel::Error, error.what());
    // Outside the log's lock: the observer may write lines of its own.
    if (auto& observer = Observer()) observer(error);
}

void EngineLog::SetUncaughtObserver(UncaughtObserver observer) { Observer() = std::move(observer); }

void EngineLog::SetSink(Sink sink) {
    std::lock_guard lock(LogMutex());
    CurrentSink() = std::move(sink);
}

void EngineLog::SetEcho(bool echo) {
    std::lock_guard lock(LogMutex());
    echoToStderr = echo;
}

}  // namespace platform
