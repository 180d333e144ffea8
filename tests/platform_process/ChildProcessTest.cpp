// A second process started without a shell, polled for its end, and stopped when it will not end.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/process/ChildProcess.h"

using platform::process::ChildProcess;

namespace {

// Polls until the child ends (bounded, so that a regression fails instead of hanging).
int Finish(ChildProcess& child) {
    for (int i = 0; i < 6000 && child.Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(child.Running());
    return child.exitStatus().value_or(-1);
}

TEST(ChildProcess, ArgumentsArriveAsTheyAreAndTheExitStatusIsSeen) {
    // No shell between: blanks, quotes and a semicolon are one argument.
    auto child = ChildProcess::Start("/bin/sh", {"-c", "test \"$1\" = \"a b;'c'\" && exit 3", "sh", "a b;'c'"});
    EXPECT_EQ(Finish(*child), 3);
    EXPECT_EQ(Finish(*child), 3);  // seen once, kept
}

TEST(ChildProcess, AProgramThatCannotStartSaysWhich) {
    try {
        ChildProcess::Start("/nonexistent/larkmoor", {});
        FAIL() << "started";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/larkmoor"), std::string::npos) << e.what();
    }
}

TEST(ChildProcess, OneThatDoesNotEndIsStoppedAfterTheWait) {
    auto child = ChildProcess::Start("/bin/sleep", {"60"});
    EXPECT_TRUE(child->Running());
    EXPECT_EQ(child->WaitOrStop(0.05), 128 + 15);  // SIGTERM
    EXPECT_FALSE(child->Running());
    EXPECT_FALSE(platform::process::CurrentExecutable().empty());
}

}  // namespace
