// Start-up options reach the subsystems they set.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "host/HostOptions.h"
#include "platform/http/Http.h"

// Applies one options record with the stall time unset, then 7, then 0. An unset value must leave
// the HTTP default as it was, and 0 is refused with an exception.
TEST(HostOptions, HttpStallSecondsSetsTheDownloadStallTime) {
    testsupport::TempDir dir;
    Larkmoor::HostOptions o;
    o.packaged = dir.str();
    o.data = (dir / "data").string();
    o.appData = (dir / "app").string();
    const long before = platform::http::DefaultOptions().stallTimeoutSeconds;
    Larkmoor::ApplyHostOptions(o);
    EXPECT_EQ(platform::http::DefaultOptions().stallTimeoutSeconds, before);  // unset: left alone
    o.httpStallSeconds = 7;
    Larkmoor::ApplyHostOptions(o);
    EXPECT_EQ(platform::http::DefaultOptions().stallTimeoutSeconds, 7);
    o.httpStallSeconds = 0;
    EXPECT_THROW(Larkmoor::ApplyHostOptions(o), std::invalid_argument);
    // The defaults are shared by the whole process, so the 7 would otherwise carry over into later
    // tests.
    platform::http::DefaultOptions() = platform::http::Options{};
}
