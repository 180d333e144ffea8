// The logging facade's switches, one per channel.
#include "util/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/EngineLog.h"

namespace {

using platform::LogLevel;

struct Line {
    LogLevel level;
    std::string text;
    bool operator==(const Line&) const = default;
};

class LogTest : public ::testing::Test {
protected:
    std::vector<Line> lines;
    void SetUp() override {
        platform::EngineLog::SetEcho(false);
        // The sink captures this, so TearDown must remove it before the fixture dies. The view is
        // copied because the line outlives the call.
        platform::EngineLog::SetSink([this](LogLevel l, std::string_view m) { lines.push_back({l, std::string(m)}); });
    }
    void TearDown() override {
        GM::Log::isLogInfo = GM::Log::isLogDebug = GM::Log::isLogWarning = GM::Log::isLogError = false;
        platform::EngineLog::SetSink(nullptr);
        platform::EngineLog::SetEcho(true);
    }
    void WriteAll() {
        GM::Log::i("info");
        GM::Log::d("debug");
        GM::Log::w("warn");
        GM::Log::e("error");
    }
};

TEST_F(LogTest, EverySwitchIsOffByDefault) {
    WriteAll();
    EXPECT_TRUE(lines.empty());
}

TEST_F(LogTest, EachChannelBehindItsOwnSwitch) {
    struct Case {
        std::atomic<bool>* sw;
        Line expected;
    } cases[] = {
        {&GM::Log::isLogInfo, {LogLevel::Info, "info"}},
        {&GM::Log::isLogDebug, {LogLevel::Info, "debug"}},  // the same level as info
        {&GM::Log::isLogWarning, {LogLevel::Warning, "warn"}},
        {&GM::Log::isLogError, {LogLevel::Error, "error"}},
    };
    for (auto& c : cases) {
        lines.clear();
        *c.sw = true;
        WriteAll();
        *c.sw = false;
        // Comparing the whole list also proves that the three other channels wrote nothing.
        EXPECT_EQ(lines, std::vector<Line>{c.expected}) << c.expected.text;
    }
}

}  // namespace
