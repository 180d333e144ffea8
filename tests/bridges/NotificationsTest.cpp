// The notifications bridge: daily and one-off pushes, the channel and id ranges.
#include "bridges/NotificationCOM.h"

#include "BridgeFixture.h"

namespace {

using platform::services::ParseLocalDateTime;
using std::chrono::hours;
using std::chrono::seconds;

class NotificationsTest : public BridgeFixture {
protected:
    void At(const std::string& local) { doubles.clock->Set(ParseLocalDateTime(local)); }
    // Delay of each scheduled id from the clock's now, in seconds.
    std::map<int, long long> Delays() const {
        std::map<int, long long> out;
        for (auto& [id, sent] : doubles.notifications->scheduled)
            out[id] = std::chrono::duration_cast<seconds>(sent.notification.fireTime - doubles.clock->Now()).count();
        return out;
    }
};

TEST_F(NotificationsTest, DailyPushSchedulesThreeDaysAheadFromTheLocalTimeOfDay) {
    struct Case {
        std::string now;
        int h, m, s;
        std::vector<long long> delays;
    };
    // At 21:00 a push for 20:00 has passed, so the first falls tomorrow, 23 hours away, and the
    // next two follow at 24-hour steps. Hour 25 is counted from midnight as it stands: 15 hours
    // after 10:00.
    for (const Case& c : std::vector<Case>{
             {"2026-12-23 21:00:00", 20, 0, 0, {23LL * 3600, 47LL * 3600, 71LL * 3600}},
             {"2026-12-23 08:00:00", 20, 0, 0, {12LL * 3600, 36LL * 3600, 60LL * 3600}},
             {"2026-12-23 20:00:00", 20, 0, 0, {86400LL, 2LL * 86400, 3LL * 86400}},  // exactly now counts as passed
             {"2026-12-23 19:59:59", 20, 0, 0, {1, 86401, 172801}},
             {"2026-12-23 00:00:00", 0, 0, 0, {86400LL, 2LL * 86400, 3LL * 86400}},
             {"2026-12-23 10:00:00",
              25,
              0,
              0,
              {15LL * 3600, 15LL * 3600 + 86400, 15LL * 3600 + 2LL * 86400}},  // not normalised
         }) {
        doubles.notifications->scheduled.clear();
        At(c.now);
        // A new component is used each round, because a second InitPush for id 7 on the same one
        // would throw.
        auto com = Start<NotificationCOM>();
        com->InitPush(7, "Dig", "Your dig is ready");
        com->SetEveryDayPush(7, c.h, c.m, c.s);
        auto d = Delays();
        EXPECT_EQ(d, (std::map<int, long long>{{70000, c.delays[0]}, {70001, c.delays[1]}, {70002, c.delays[2]}}))
            << c.now << " " << c.h;
        EXPECT_EQ(doubles.notifications->scheduled[70000].notification.title, "Dig");
        EXPECT_EQ(doubles.notifications->scheduled[70000].notification.text, "Your dig is ready");
        EXPECT_EQ(doubles.notifications->scheduled[70000].channel, "fossil_notice");
    }
}

TEST_F(NotificationsTest, OncePushUsesTheFirstDailyIdAndZeroDelaySchedulesNothing) {
    At("2026-12-23 21:00:00");
    auto com = Start<NotificationCOM>();
    com->InitPush(3, "T", "C");
    com->SetOncePush(3, 0);
    com->SetOncePush(3, -5);
    EXPECT_TRUE(doubles.notifications->scheduled.empty());
    EXPECT_EQ(doubles.notifications->channels.count("fossil_notice"), 1u);  // the channel is made all the same
    com->SetEveryDayPush(3, 20, 0, 0);
    com->SetOncePush(3, 60);
    // The one-off push takes id 30000 and so replaces the first daily push; the other two days
    // stay scheduled.
    EXPECT_EQ(Delays(), (std::map<int, long long>{{30000, 60}, {30001, 47LL * 3600}, {30002, 71LL * 3600}}));
}

TEST_F(NotificationsTest, TheChannelIsRegisteredOnceWithItsSettings) {
    auto com = Start<NotificationCOM>();
    com->InitPush(1, "a", "b");
    com->SetOncePush(1, 10);
    com->SetOncePush(1, 20);
    auto& calls = doubles.notifications->calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "RegisterNotificationChannel fossil_notice"), 1);
    auto& ch = doubles.notifications->channels["fossil_notice"];
    EXPECT_EQ(ch.name, "Default Channel");
    EXPECT_EQ(ch.description, "Generic notifications");
    EXPECT_EQ(ch.importance, platform::services::Importance::High);
    EXPECT_EQ(Delays(), (std::map<int, long long>{{10000, 20}}));  // the second request replaced the first
}

TEST_F(NotificationsTest, UnknownIdsDoNothingAndDuplicateTextsFail) {
    auto com = Start<NotificationCOM>();
    com->SetOncePush(9, 100);
    com->SetEveryDayPush(9, 8, 0, 0);
    // Not even the channel is registered for an id without a text.
    EXPECT_TRUE(doubles.notifications->calls.empty());
    com->InitPush(9, "first", "x");
    EXPECT_THROW(com->InitPush(9, "second", "y"), std::invalid_argument);
    // The failed call leaves the first text in place.
    EXPECT_EQ(com->dict[9]->title, "first");
}

TEST_F(NotificationsTest, ScriptIdsBeyondThePlatformRangeAreRefused) {
    auto com = Start<NotificationCOM>();
    com->InitPush(300000, "big", "x");
    // 300000 times 10000 is 3,000,000,000, above the signed 32-bit limit of 2,147,483,647. The id
    // is refused when scheduling, not in InitPush.
    EXPECT_THROW(com->SetOncePush(300000, 10), std::out_of_range);
    EXPECT_TRUE(doubles.notifications->scheduled.empty());
}

}  // namespace
