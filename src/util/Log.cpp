// The gated logging facade's four channels.
#include "util/Log.h"

#include "platform/engine/EngineLog.h"

namespace GM {

using platform::EngineLog;

void Log::i(std::string_view message) {
    if (isLogInfo) EngineLog::Info(message);
}
void Log::d(std::string_view message) {
    if (isLogDebug) EngineLog::Info(message);
}
void Log::w(std::string_view message) {
    if (isLogWarning) EngineLog::Warning(message);
}
void Log::e(std::string_view message) {
    if (isLogError) EngineLog::Error(message);
}

}  // namespace GM
