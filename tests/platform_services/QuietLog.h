// The engine log kept from the console for one test and recorded, so the test can look for a line.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/EngineLog.h"

struct QuietLog {
    std::vector<std::string> lines;
    QuietLog() {
        platform::EngineLog::SetEcho(false);
        platform::EngineLog::SetSink([this](platform::LogLevel, std::string_view m) { lines.emplace_back(m); });
    }
    ~QuietLog() {
        platform::EngineLog::SetSink(nullptr);
        platform::EngineLog::SetEcho(true);
    }
    bool Has(const std::string& l) const { return std::find(lines.begin(), lines.end(), l) != lines.end(); }
};
