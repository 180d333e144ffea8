// The game services bridge: sign-in, cloud saved games and the saved-game picker.
#include "bridges/GooglePlayGameServicePlugins.h"

#include "BridgeFixture.h"

namespace {

using platform::services::SignInStatus;
using platform::services::test::ScriptedSavedGame;

class GameServicesTest : public BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        gp = Start<GooglePlayGameServicePlugins>();
    }
    std::shared_ptr<GooglePlayGameServicePlugins> gp;
    platform::services::test::ScriptedGameServices& gs() { return *doubles.gameServices; }
};

TEST_F(GameServicesTest, SignInRecordsTheUserFetchesOpensAndCallsBackWithoutWaiting) {
    EXPECT_EQ(GooglePlayGameServicePlugins::Instance(), gp);
    std::vector<std::string> users;
    gp->SetSignInCallBack([&](const std::string& u) { users.push_back(u); });
    gs().userName = "alice";
    gs().allSavedGames = {std::make_shared<ScriptedSavedGame>("fossildb", false)};
    gp->SignIn();
    EXPECT_EQ(gs().calls, (std::vector<std::string>{"SetDebugLogEnabled true", "Activate", "Authenticate"}));
    // Running the first waiting answer alone freezes the flow right after authentication: the
    // fetch and the open have been requested, yet neither has been answered.
    gs().pending.front()();  // the authentication completes
    gs().pending.erase(gs().pending.begin());
    EXPECT_EQ(users, std::vector<std::string>{"alice"});
    EXPECT_EQ(gp->mUserName, "alice");
    EXPECT_FALSE(gp->hasData);  // the fetch has not answered yet
    EXPECT_TRUE(gs().Has("FetchAllSavedGames network"));
    EXPECT_TRUE(gs().Has("Open fossildb network original"));
    gs().RunPending();
    EXPECT_TRUE(gp->hasData);
    ASSERT_NE(gp->mCurrentSavedGame, nullptr);
    EXPECT_EQ(gp->mCurrentSavedGame->Filename(), "fossildb");
    // Filtering keeps the order but ignores other log lines, so further traces do not break the
    // check.
    EXPECT_EQ(
        LinesAmong({"into ProcessAuthentication0 == Success", "into ProcessAuthentication1 == alice"}),
        (std::vector<std::string>{"into ProcessAuthentication0 == Success", "into ProcessAuthentication1 == alice"}));
}

TEST_F(GameServicesTest, SignInWithoutCallbackStillOpens) {
    // No callback is set here. Calling an empty std::function would throw, so the flow has to get
    // past that step without it.
    gp->SignIn();
    gs().RunPending();
    EXPECT_EQ(gp->mUserName, "tester");
    ASSERT_NE(gp->mCurrentSavedGame, nullptr);
}

TEST_F(GameServicesTest, FailedSignInTracesAndLogsTheStatusName) {
    for (auto [status, name] :
         {std::pair{SignInStatus::Canceled, "Canceled"}, {SignInStatus::InternalError, "InternalError"}}) {
        log.clear();
        bool called = false;
        gp->SetSignInCallBack([&](const std::string&) { called = true; });
        gs().signIn = status;
        gp->SignIn();
        gs().RunPending();
        EXPECT_FALSE(called);
        // The whole log is compared, hence the clear at the top of each round. For Canceled the
        // last line is GooglePlayGameServicePlugins:Canceled.
        EXPECT_EQ(log, (std::vector<std::string>{
                           std::string("into ProcessAuthentication0 == ") + name,
                           "into ProcessAuthentication2 ==", std::string("GooglePlayGameServicePlugins:") + name}));
        EXPECT_FALSE(gs().Has("Open fossildb network original"));
    }
}

TEST_F(GameServicesTest, SaveAndReadBeforeTheOpenLogAndStoreTheReadCallback) {
    gp->SaveGame("state");
    bool called = false;
    gp->ReadGame([&](const std::string&) { called = true; });
    EXPECT_EQ(log, (std::vector<std::string>{"No opened saved game selected.", "No opened saved game selected."}));
    EXPECT_TRUE(gs().calls.empty());
    // ReadGame keeps the callback even though no game is open, so it can still be called later.
    ASSERT_TRUE(gp->readCallback);
    gp->readCallback("x");
    EXPECT_TRUE(called);
}

TEST_F(GameServicesTest, WritesAndReadsTheWholeTextIncludingTheEmptyOne) {
    gp->SignIn();
    gs().RunPending();
    for (const std::string& content : {std::string("{\"gems\":12,\"名\":\"化石\"}"), std::string("")}) {
        log.clear();
        // Each round gets its own saved-game object, so the second write does not depend on the
        // state the first commit left behind.
        gp->mCurrentSavedGame = std::make_shared<ScriptedSavedGame>("fossildb", true);
        gp->SaveGame(content);
        gs().RunPending();
        // Sizes are in bytes: each Chinese character counts as three in UTF-8.
        EXPECT_EQ(gs().storage["fossildb"].size(), content.size());
        EXPECT_TRUE(Logged("Write status was: Success"));
        std::vector<std::string> read;
        gp->ReadGame([&](const std::string& t) { read.push_back(t); });
        gs().RunPending();
        // One call is expected for the empty text as well, unlike a read that returns no bytes at
        // all, which calls nothing.
        EXPECT_EQ(read, std::vector<std::string>{content});
    }
}

TEST_F(GameServicesTest, FailedWritesAreLoggedAndReadsWithoutBytesCallNothing) {
    gp->SignIn();
    gs().RunPending();
    gs().commitStatus = platform::services::SavedGameRequestStatus::TimeoutError;
    gp->SaveGame("x");
    gs().RunPending();
    EXPECT_TRUE(Logged("Write status was: TimeoutError"));
    gs().readReturnsNothing = true;
    bool called = false;
    gp->ReadGame([&](const std::string&) { called = true; });
    gs().RunPending();
    EXPECT_FALSE(called);
}

TEST_F(GameServicesTest, ThePickerShowsTenWithoutButtonsAndItsChoiceBecomesCurrent) {
    gs().pickerResult = std::make_shared<ScriptedSavedGame>("slot2", false);
    gp->ShowSavedGameUI();
    EXPECT_TRUE(gs().Has("ShowSelectSavedGameUI Saved Game UI 10"));
    gs().RunPending();
    // Pointers are compared: the chosen object itself becomes current, not another one with the
    // same name.
    EXPECT_EQ(gp->mCurrentSavedGame, gs().pickerResult);
    // A closed picker leaves the current saved game.
    gs().pickerResult = nullptr;
    gs().pickerStatus = platform::services::SelectUIStatus::UserClosedUI;
    gp->ShowSavedGameUI();
    gs().RunPending();
    EXPECT_EQ(gp->mCurrentSavedGame->Filename(), "slot2");
}

TEST_F(GameServicesTest, AnOpenThatFailsKeepsTheCurrentSavedGame) {
    auto before = std::make_shared<ScriptedSavedGame>("old", true);
    gp->mCurrentSavedGame = before;
    gs().openStatus = platform::services::SavedGameRequestStatus::BadInputError;
    gp->OpenSavedGame();
    gs().RunPending();
    EXPECT_EQ(gp->mCurrentSavedGame, before);
}

TEST_F(GameServicesTest, RestartGoesToTheServiceAndItsFailureReachesTheCaller) {
    gp->Restart();
    EXPECT_EQ(doubles.restart->restarts, 1);
    doubles.restart->failWith = "no launch intent";
    // The service's exception passes through Restart to the caller instead of being swallowed.
    EXPECT_THROW(gp->Restart(), std::runtime_error);
}

}  // namespace
