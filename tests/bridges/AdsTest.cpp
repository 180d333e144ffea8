// The ads bridge: start-up order, loads, shows and the events scripts hear.
#include "bridges/ADCOM_Base.h"

#include "BridgeFixture.h"

namespace {

class AdsTest : public BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        platform::services::ServiceSettings s;
        s.adAppId = "0123456789ABCDEF0123456789ABCDEF";
        s.adRewardId = "FEDCBA9876543210FEDCBA9876543210";
        // The double has to be installed before Start, because the bridge subscribes and
        // initialises in its start hook.
        doubles.Install(s);
        ads = Start<ADCOMTradplus>();
        // Registering a listener immediately sends it the current availability, so messages
        // already holds one entry when a test body begins.
        ads->AddEventListener([this](const std::string& m) { messages.push_back(m); });
    }
    std::shared_ptr<ADCOMTradplus> ads;
    std::vector<std::string> messages;
    const std::string unit = "FEDCBA9876543210FEDCBA9876543210";
};

TEST_F(AdsTest, StartSubscribesChecksTheAreaAndInitialisesInOrder) {
    auto& calls = doubles.ads->calls;
    // The order matters: the handlers are subscribed before Initialize is called, so an event
    // raised during initialisation finds them in place.
    std::vector<std::string> expected{"SubscribeRewardedVideo",
                                      "SubscribeInitFinished",
                                      "SetCustomMap 0",
                                      "SubscribeAreaCheck",
                                      "SubscribeConsentDialogClosed",
                                      "CheckCurrentArea",
                                      "Initialize 0123456789ABCDEF0123456789ABCDEF"};
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(Logged("into ADCOMTradplus initialized begin"));
    EXPECT_EQ(ADCOM_Base::Instance(), nullptr);  // the start hook does not publish the bridge
    // Before any load, the listener hears that no ad is available.
    EXPECT_EQ(messages, std::vector<std::string>{"ADAvailability|False"});
}

TEST_F(AdsTest, InitialisationLoadsWithAutoLoadWhateverTheOutcome) {
    for (bool ok : {true, false}) {
        // Without this clear, the load from the successful pass would satisfy the check for the
        // failed one.
        doubles.ads->calls.clear();
        doubles.ads->initFinished(ok);
        EXPECT_TRUE(Logged(std::string("into ADCOMTradplus initialized ") + (ok ? "True" : "False")));
        EXPECT_TRUE(doubles.ads->Has("LoadRewardedVideo " + unit));
        EXPECT_TRUE(doubles.ads->lastLoadOptions.autoLoad);
        EXPECT_TRUE(doubles.ads->lastLoadOptions.userId.empty());
    }
    EXPECT_TRUE(Logged("into ADCOMTradplus LoadRewardedAd---- "));
}

TEST_F(AdsTest, ShowSendsUnavailableFirstAndKeepsTheFlagUntilTheNextEvent) {
    // The loaded event sets the bridge's availability flag, while ready is what the SDK reports
    // when asked. Showing an ad depends on the second.
    doubles.ads->events.loaded(unit, {});
    doubles.ads->ready = true;
    messages.clear();
    log.clear();
    ads->ShowRewardAd("s");
    EXPECT_EQ(messages, std::vector<std::string>{"ADAvailability|False"});
    // The listener has just been told False, yet the flag stays true; only a later SDK event
    // changes it.
    EXPECT_TRUE(ads->isAdAvailability);
    EXPECT_EQ(log,
              (std::vector<std::string>{"into ADCOMTradplus ShowRewardAd----0", "into ADCOM_Base ShowRewardAd---- True",
                                        "into ADCOMTradplus ShowRewardAd----1"}));
    EXPECT_TRUE(doubles.ads->Has("ShowRewardedVideo " + unit + " s"));
    // The reward, then the SDK's own reload.
    doubles.ads->events.reward(unit, {});
    doubles.ads->events.loaded(unit, {});
    EXPECT_EQ(messages, (std::vector<std::string>{"ADAvailability|False", "AdRewarded|1", "ADAvailability|True"}));
}

TEST_F(AdsTest, ShowWithoutReadyAdOnlySendsUnavailable) {
    doubles.ads->ready = false;
    messages.clear();
    ads->ShowRewardAd("s");
    EXPECT_EQ(messages, std::vector<std::string>{"ADAvailability|False"});
    EXPECT_FALSE(doubles.ads->Has("ShowRewardedVideo " + unit + " s"));
    EXPECT_FALSE(Logged("into ADCOMTradplus ShowRewardAd----1"));
}

TEST_F(AdsTest, LoadFailureReportsUnavailableAndShowFailureReloadsSilently) {
    // Availability is raised first, so that the False seen after the failure is a real change.
    doubles.ads->events.loaded(unit, {});
    messages.clear();
    doubles.ads->events.loadFailed(unit, {});
    EXPECT_FALSE(ads->isAdAvailability);
    EXPECT_EQ(messages, std::vector<std::string>{"ADAvailability|False"});
    EXPECT_TRUE(Logged("into ADCOMTradplus OnLoadFailed Failed---- "));
    EXPECT_TRUE(Logged("into ADCOM_Base OnAdLoad---- False"));
    EXPECT_FALSE(doubles.ads->Has("LoadRewardedVideo " + unit));  // no reload of its own

    messages.clear();
    // A failed show requests a new load but tells the listener nothing, the reverse of a failed
    // load.
    doubles.ads->events.showFailed(unit, {}, {});
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(Logged("into ADCOMTradplus OnShowFailed Failed---- "));
    EXPECT_TRUE(doubles.ads->Has("LoadRewardedVideo " + unit));
}

TEST_F(AdsTest, ASecondListenerReplacesTheFirst) {
    std::vector<std::string> second;
    ads->AddEventListener([&](const std::string& m) { second.push_back(m); });
    messages.clear();
    doubles.ads->events.loaded(unit, {});
    EXPECT_TRUE(messages.empty());
    // False is the state at registration and True comes from the event. The third listener then
    // starts with True, because the flag is kept between registrations.
    EXPECT_EQ(second, (std::vector<std::string>{"ADAvailability|False", "ADAvailability|True"}));
    ads->AddEventListener([&](const std::string& m) { second.push_back("again " + m); });
    EXPECT_EQ(second.back(), "again ADAvailability|True");
}

TEST_F(AdsTest, ConsentCallsFollowTheArea) {
    struct Case {
        bool eu, cn, ca, firstShow;
        std::vector<std::string> calls;
    };
    // The flags are eu, cn, ca and firstShow. Only the eu area asks about the first show, and it
    // opens the dialog only when the answer is true; the ca area sets both of its flags to false
    // without asking.
    for (const Case& c : std::vector<Case>{
             {false, false, false, true, {}},
             {false, true, false, true, {}},
             {true, false, false, true, {"IsFirstShowGDPR", "ShowGDPRDialog"}},
             {true, false, false, false, {"IsFirstShowGDPR"}},
             {false, false, true, true, {"SetCCPADoNotSell false", "SetCOPPAIsAgeRestrictedUser false"}},
         }) {
        doubles.ads->calls.clear();
        doubles.ads->firstShowGdpr = c.firstShow;
        doubles.ads->areaSucceeded(c.eu, c.cn, c.ca);
        EXPECT_EQ(doubles.ads->calls, c.calls) << c.eu << c.cn << c.ca;
    }
    doubles.ads->calls.clear();
    doubles.ads->areaFailed("offline");
    doubles.ads->consentClosed(2);
    // The single call comes from closing the consent dialog, so the failed area check contributed
    // none.
    EXPECT_EQ(doubles.ads->calls, std::vector<std::string>{"SetFirstShowGDPR true"});
}

TEST_F(AdsTest, MarkAdSceneEntersTheScenarioAndMessagesStopWithTheBridge) {
    ads->MarkAdScene("shop");
    EXPECT_TRUE(doubles.ads->Has("EntryRewardedVideoAdScenario " + unit + " shop"));
    messages.clear();
    platform::GameObject::DestroyImmediate(ads->gameObject()->shared_from_this());
    // The double still holds the callback after the bridge's object is destroyed, so firing it
    // must not reach the listener.
    doubles.ads->events.loaded(unit, {});  // the SDK outlives the scene
    EXPECT_TRUE(messages.empty());
}

TEST_F(AdsTest, TheInertBridgeOnlySendsTheBaseMessage) {
    auto iron = Start<ADComIronSource>();
    std::vector<std::string> got;
    iron->AddEventListener([&](const std::string& m) { got.push_back(m); });
    iron->MarkAdScene("x");
    iron->ShowRewardAd("x");
    // One False comes from registering and one from ShowRewardAd; MarkAdScene sends nothing.
    EXPECT_EQ(got, (std::vector<std::string>{"ADAvailability|False", "ADAvailability|False"}));
    EXPECT_TRUE(Logged("into ADCOM_Base ShowRewardAd---- False"));
    EXPECT_EQ(ADCOM_Base::Instance(), nullptr);
}

}  // namespace
