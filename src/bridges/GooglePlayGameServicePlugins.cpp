// Sign-in, the open saved game, its writes and reads, the picker and the relaunch.
#include "bridges/GooglePlayGameServicePlugins.h"

#include "platform/engine/EngineLog.h"
#include "platform/services/Services.h"
#include "util/Log.h"

namespace services = platform::services;
using platform::EngineLog;

// Signs the player in and keeps one saved-game handle that writes and reads go through. A
// successful SignIn asks for the list of saved games and opens the named one; OpenSavedGame and
// the picker both store their result in mCurrentSavedGame, which SaveGame and ReadGame need open.
// Results arrive in callbacks, and those that touch the bridge hold it weakly, so an answer after
// its end is ignored.
std::weak_ptr<GooglePlayGameServicePlugins> GooglePlayGameServicePlugins::Weak() {
    return std::static_pointer_cast<GooglePlayGameServicePlugins>(shared_from_this());
}

void GooglePlayGameServicePlugins::SignIn() {
    auto gs = services::Services().gameServices;
    gs->SetDebugLogEnabled(true);
    gs->Activate();
    gs->Authenticate([self = Weak(), gs](services::SignInStatus status) {
        auto me = self.lock();
        if (!me) return;
        EngineLog::Info(std::string("into ProcessAuthentication0 == ") + services::Name(status));
        if (status != services::SignInStatus::Success) {
            EngineLog::Info("into ProcessAuthentication2 ==");
            GM::Log::d(std::string("GooglePlayGameServicePlugins:") + services::Name(status));
            // loginCallback is not called on failure, so the scripts hear only of successful
            // sign-ins.
            return;
        }
        std::string user = gs->LocalUserName();
        EngineLog::Info("into ProcessAuthentication1 == " + user);
        me->mUserName = user;
        me->FetchAllSavedGames();
        me->OpenSavedGame();
        // The two requests above deliver through their own callbacks, so the login listener must
        // not count on hasData or an open saved game yet.
        if (me->loginCallback) me->loginCallback(me->mUserName);
    });
}

void GooglePlayGameServicePlugins::FetchAllSavedGames() {
    services::Services().gameServices->FetchAllSavedGames(
        services::DataSource::ReadNetworkOnly,
        [self = Weak()](services::SavedGameRequestStatus, std::vector<services::SavedGameHandle> list) {
            // The request status is not looked at: an empty list, for whatever reason, sets
            // hasData to false.
            if (auto me = self.lock()) me->hasData = !list.empty();
        });
}

void GooglePlayGameServicePlugins::OpenSavedGame() {
    services::Services().gameServices->OpenWithAutomaticConflictResolution(
        mSavedGameFilename, services::DataSource::ReadNetworkOnly, services::ConflictResolutionStrategy::UseOriginal,
        [self = Weak()](services::SavedGameRequestStatus, services::SavedGameHandle handle) {
            // A null handle leaves the earlier saved game in place; the picker follows the same
            // rule.
            if (auto me = self.lock(); me && handle) me->mCurrentSavedGame = handle;
        });
}

void GooglePlayGameServicePlugins::ShowSavedGameUI() {
    services::Services().gameServices->ShowSelectSavedGameUI(
        "Saved Game UI", 10, false, false, [self = Weak()](services::SelectUIStatus, services::SavedGameHandle handle) {
            if (auto me = self.lock(); me && handle) me->mCurrentSavedGame = handle;
        });
}

bool GooglePlayGameServicePlugins::HasOpenSavedGame() const { return mCurrentSavedGame && mCurrentSavedGame->IsOpen(); }

void GooglePlayGameServicePlugins::SaveGame(const std::string& content) {
    // Covers both a handle that was never set and one that is no longer open; the write is then
    // only logged as refused.
    if (!HasOpenSavedGame()) {
        GM::Log::d("No opened saved game selected.");
        return;
    }
    services::Bytes bytes(content.begin(), content.end());
    services::Services().gameServices->CommitUpdate(
        mCurrentSavedGame, services::SavedGameMetadataUpdate{}, bytes,
        [](services::SavedGameRequestStatus status, services::SavedGameHandle) {
            GM::Log::d(std::string("Write status was: ") + services::Name(status));
        });
}

void GooglePlayGameServicePlugins::ReadGame(ReadGameDataCallback callback) {
    // Stored before the check, so it replaces the earlier callback even when no read starts. There
    // is one slot: if two reads overlap, both answers go to the later callback.
    readCallback = std::move(callback);
    if (!HasOpenSavedGame()) {
        GM::Log::d("No opened saved game selected.");
        return;
    }
    services::Services().gameServices->ReadBinaryData(
        mCurrentSavedGame, [self = Weak()](services::SavedGameRequestStatus, std::optional<services::Bytes> bytes) {
            auto me = self.lock();
            // Without bytes the callback is not called, so a caller cannot wait on it as a sign of
            // completion.
            if (!me || !bytes) return;
            std::string text(bytes->begin(), bytes->end());
            if (me->readCallback) me->readCallback(text);
        });
}

void GooglePlayGameServicePlugins::Restart() { services::Services().restart->Restart(); }
