// Desktop game services: the signed-in player comes from LARKMOOR_PLAYER (default the login name);
// saved games are files in `saved-games/` under the writable data folder, written atomically; the
// picker lists them on screen (with no one to answer it, headless, it takes the first; the list is
// logged either way). Completions arrive in the next frame.
// Also the desktop relaunch: the process executes itself again with the same arguments.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/GameServices.h"

namespace platform::services {

// One line of the saved-game picker: the name and when it was last written (local time).
struct SavedGameEntry {
    std::string name;
    std::string time;  // "YYYY-MM-DD HH:MM"
};

// The on-screen saved-game picker. `done` gets the chosen entry's index, or nothing when the player
// closed the picker without choosing. Calls `done` once, on the main thread.
class SavedGamePicker {
public:
    virtual ~SavedGamePicker() = default;
    virtual void Show(const std::string& title, const std::vector<SavedGameEntry>& entries,
                      std::function<void(std::optional<size_t>)> done) = 0;
};

struct DesktopGameServicesOptions {
    std::string folder;                           // the saved-games folder
    std::string player;                           // the signed-in user's name
    SignInStatus signIn = SignInStatus::Success;  // LARKMOOR_SIGNIN=cancel|error for QA
    std::shared_ptr<SavedGamePicker> picker;      // empty: the first saved game is picked
};

// A saved-game name the stand-in accepts as a file name: 1 to 100 of A-Z a-z 0-9 . _ -, not starting
// with a dot.
bool IsSavedGameName(const std::string& name);

class DesktopGameServices : public GameServices, public std::enable_shared_from_this<DesktopGameServices> {
public:
    explicit DesktopGameServices(DesktopGameServicesOptions options);

    void SetDebugLogEnabled(bool enabled) override { debugLog_ = enabled; }
    void Activate() override {}
    void Authenticate(std::function<void(SignInStatus)> done) override;
    std::string LocalUserName() override { return signedIn_ ? options_.player : ""; }

    void FetchAllSavedGames(DataSource source,
                            std::function<void(SavedGameRequestStatus, std::vector<SavedGameHandle>)> done) override;
    void OpenWithAutomaticConflictResolution(
        const std::string& filename, DataSource source, ConflictResolutionStrategy strategy,
        std::function<void(SavedGameRequestStatus, SavedGameHandle)> done) override;
    void ShowSelectSavedGameUI(const std::string& title, unsigned maxDisplayedSavedGames, bool showCreate,
                               bool showDelete, std::function<void(SelectUIStatus, SavedGameHandle)> done) override;
    void CommitUpdate(const SavedGameHandle& handle, const SavedGameMetadataUpdate& update, const Bytes& data,
                      std::function<void(SavedGameRequestStatus, SavedGameHandle)> done) override;
    void ReadBinaryData(const SavedGameHandle& handle,
                        std::function<void(SavedGameRequestStatus, std::optional<Bytes>)> done) override;

    const std::string& folder() const { return options_.folder; }

private:
    std::vector<std::string> ListNames() const;
    std::weak_ptr<const void> Self() const { return weak_from_this(); }

    DesktopGameServicesOptions options_;
    bool debugLog_ = false;
    bool signedIn_ = false;
};

// The login name of the user running the process ("player" when none is known).
std::string LoginName();

// Remembers the process's command line for DesktopRestart; main() calls it first.
void SetProcessArguments(int argc, char** argv);

class DesktopRestart : public AppRestart {
public:
    // Executes /proc/self/exe with the remembered arguments; throws std::runtime_error when that fails.
    void Restart() override;
};

}  // namespace platform::services
