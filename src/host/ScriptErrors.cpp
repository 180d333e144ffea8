// The run's script errors: counted, the boot's kept, the error screen told.
#include "host/ScriptErrors.h"

#include "platform/engine/EngineLog.h"
#include "platform/lua/ScriptError.h"

namespace Larkmoor {

void ScriptErrors::BootFailed(const std::exception& error) {
    ScriptErrorReport report;
    report.boot = true;
    if (const auto* script = dynamic_cast<const platform::lua::ScriptError*>(&error)) {
        ++count_;
        report.message = script->message();
        report.traceback = script->traceback();
    } else {
        report.message = error.what();
    }
    Tell(report);
}

void ScriptErrors::Uncaught(const std::exception& error) {
    const auto* script = dynamic_cast<const platform::lua::ScriptError*>(&error);
    if (!script) return;
    ++count_;
    Tell({script->message(), script->traceback(), false});
}

void ScriptErrors::Reset() {
    count_ = 0;
    listener_ = nullptr;
}

void ScriptErrors::Tell(const ScriptErrorReport& report) {
    // A screen that fails to show must not turn one error into two.
    if (!listener_) return;
    try {
        listener_(report);
    } catch (const std::exception& e) {
        platform::EngineLog::Error(std::string("error screen: ") + e.what());
    }
}

}  // namespace Larkmoor
