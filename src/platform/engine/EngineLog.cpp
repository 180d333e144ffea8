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

void EngineLog::SetSink(Sink sink) {
    std::lock_guard lock(LogMutex());
    CurrentSink() = std::move(sink);
}

void EngineLog::SetEcho(bool echo) {
    std::lock_guard lock(LogMutex());
    echoToStderr = echo;
}

}  // namespace platform
