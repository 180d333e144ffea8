// The script time limit: which reason a run cut short gives.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "TestSupport.h"
#include "platform/lua/LuaState.h"
#include "platform/lua/TimeLimit.h"

using platform::lua::TimeLimit;

// A stop request outranks a spent budget: a run that meets both reports the stop.
TEST(TimeLimit, AStopRequestIsReportedBeforeASpentBudget) {
    platform::lua::State lua;
    TimeLimit limit(lua);
    std::atomic<bool> stop{true};
    limit.Arm(std::chrono::seconds(0), &stop);
    EXPECT_NE(testsupport::LuaError(lua, "while true do end").find("script stopped: the host is stopping"),
              std::string::npos);
    EXPECT_EQ(limit.tripped(), TimeLimit::Tripped::Stop);
    limit.Arm(std::chrono::seconds(0));
    EXPECT_NE(testsupport::LuaError(lua, "while true do end").find("script ran past its time budget"),
              std::string::npos);
    EXPECT_EQ(limit.tripped(), TimeLimit::Tripped::Time);
    limit.Disarm();
}
