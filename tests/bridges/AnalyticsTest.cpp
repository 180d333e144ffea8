// The analytics bridge: dependency check, attribution, event uploads and the store page.
#include "bridges/AdNativePlugins.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "BridgeFixture.h"
#include "LoopbackHttpServer.h"

namespace {

class AnalyticsTest : public BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        platform::services::ServiceSettings s;
        s.packageIdentifier = "org.example.fossil";
        doubles.Install(s);
        plugins = Start<AdNativePlugins>();
    }
    // Steps frames until `done` holds (bounded: 20 s of real time).
    template <class F>
    bool StepUntil(F done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end) {
            engine.Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    std::shared_ptr<AdNativePlugins> plugins;
};

TEST_F(AnalyticsTest, AnalyticsEventsWaitForTheDependencyCheck) {
    EXPECT_TRUE(doubles.analytics->Has("CheckAndFixDependencies"));
    plugins->LogEventTradPlus("early");
    EXPECT_FALSE(doubles.analytics->Has("LogEvent early"));
    // Code 0 lets the bridge set up `firebase` and turn collection on; code 2 in the next test
    // leaves it null.
    doubles.analytics->dependencyCheck.Complete(0);
    EXPECT_NE(plugins->firebase, nullptr);
    EXPECT_TRUE(doubles.analytics->Has("SetAnalyticsCollectionEnabled true"));
    plugins->LogEventTradPlus("level_up");
    EXPECT_TRUE(doubles.analytics->Has("LogEvent level_up"));
}

TEST_F(AnalyticsTest, AFailedDependencyCheckIsLoggedAndEventsAreDropped) {
    doubles.analytics->dependencyCheck.Complete(2);
    EXPECT_EQ(plugins->firebase, nullptr);
    EXPECT_TRUE(Logged("Could not resolve all analytics dependencies: 2"));
    plugins->LogEventTradPlus("x");
    EXPECT_FALSE(doubles.analytics->Has("LogEvent x"));
}

TEST_F(AnalyticsTest, AttributionEventsCarryTheirRevenue) {
    plugins->LogEventAdjust("abc123");
    plugins->LogAdjustEvent(0.99f, "USD", "rev001");
    auto& t = doubles.attribution->tracked;
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].token, "abc123");
    EXPECT_FALSE(t[0].revenue);
    EXPECT_EQ(t[1].token, "rev001");
    ASSERT_TRUE(t[1].revenue);
    // The float 0.99f widens to about 0.99000001, so an exact comparison with the double 0.99
    // would fail.
    EXPECT_NEAR(*t[1].revenue, 0.99, 1e-6);
    EXPECT_EQ(t[1].currency, "USD");
}

TEST_F(AnalyticsTest, UploadQueryKeepsItsOrderAndEncodesTheParameter) {
    struct Case {
        std::string param, query;
    };
    plugins->SetUID("42");
    plugins->SetUrlAndPackageId("http://u", 3);
    // Reserved characters would split the query, so & becomes %26, = becomes %3D and # becomes
    // %23. A space becomes %20, and each of the two Chinese characters becomes three escaped UTF-8
    // bytes.
    for (const Case& c :
         std::vector<Case>{{"a", "?eventId=7&eventParam=a&playerId=42&packageId=3"},
                           {"x&y=1#z", "?eventId=7&eventParam=x%26y%3D1%23z&playerId=42&packageId=3"},
                           {"化 石", "?eventId=7&eventParam=%E5%8C%96%20%E7%9F%B3&playerId=42&packageId=3"}})
        EXPECT_EQ(plugins->UploadUrl(7, c.param), "http://u" + c.query);
    AdNativePlugins fresh;
    EXPECT_EQ(fresh.UploadUrl(1, ""), "?eventId=1&eventParam=&playerId=00&packageId=1");
}

TEST_F(AnalyticsTest, LogEventPostsToTheEndpoint) {
    testsupport::LoopbackHttpServer<> events;
    std::mutex lock;
    std::vector<std::string> seen;
    events.server.Post("/event", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> g(lock);
        seen.push_back(req.get_param_value("eventId") + "|" + req.get_param_value("eventParam") + "|" +
                       req.get_param_value("playerId") + "|" + req.get_param_value("packageId") + "|" +
                       std::to_string(req.body.size()));
        res.set_content("ok", "text/plain");
    });
    const std::string base = events.Start();
    plugins->SetUID("42");
    plugins->SetUrlAndPackageId(base + "/event", 3);
    plugins->LogEvent("ignored name", "dig&win", 7);
    bool got = StepUntil([&] {
        std::lock_guard<std::mutex> g(lock);
        return !seen.empty();
    });
    events.Stop();
    ASSERT_TRUE(got);
    EXPECT_EQ(seen[0], "7|dig&win|42|3|0");
}

TEST_F(AnalyticsTest, AnUploadWithoutBaseAddressFailsSilently) {
    log.clear();
    const size_t before = engine.RunningTasks();
    plugins->LogEvent("x", "a", 1);
    EXPECT_TRUE(StepUntil([&] { return engine.RunningTasks() == before; })) << "the upload did not end";
    for (auto& l : log) EXPECT_EQ(l.find("eventId"), std::string::npos) << l;
}

TEST_F(AnalyticsTest, StorePageOpensTheMarketAddressOfThisApp) {
    plugins->OpenMyAPPinMarket();
    EXPECT_EQ(doubles.urlOpener->opened, std::vector<std::string>{"market://details?id=org.example.fossil"});
}

TEST_F(AnalyticsTest, ReviewFallsBackToTheStorePageOnAnyFailure) {
    struct Case {
        int requestError, launchError;
        bool storeOpened, launched;
    };
    // A successful launch opens no store page; a failed request (1) opens it without launching; a
    // failed launch (5) opens it after launching.
    for (Case c : {Case{0, 0, false, true}, Case{1, 0, true, false}, Case{0, 5, true, true}}) {
        doubles.review = std::make_shared<platform::services::test::ScriptedReview>();
        doubles.urlOpener->opened.clear();
        doubles.Install([] {
            platform::services::ServiceSettings s;
            s.packageIdentifier = "org.example.fossil";
            return s;
        }());
        plugins->OpenOpinionView();
        EXPECT_TRUE(doubles.review->Has("RequestReviewFlow"));
        platform::services::ReviewFlowRequest r;
        r.errorCode = c.requestError;
        if (!c.requestError)
            r.info = std::make_shared<platform::services::ReviewInfo>(platform::services::ReviewInfo{"t"});
        doubles.review->request.Complete(r);
        engine.Step(1.0 / 60);
        EXPECT_EQ(doubles.review->Has("LaunchReviewFlow t"), c.launched);
        if (c.launched) doubles.review->launch.Complete(c.launchError);
        engine.Step(1.0 / 60);
        EXPECT_EQ(doubles.urlOpener->opened.size(), c.storeOpened ? 1u : 0u) << c.requestError << c.launchError;
    }
}

}  // namespace
