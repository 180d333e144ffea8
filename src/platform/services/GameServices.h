// The platform's game services: sign-in and cloud saved games, with completions on the main thread.
// Also the app's relaunch, which on the phone goes through the activity and its launch intent.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::services {

enum class SignInStatus { Success = 0, InternalError = 1, Canceled = 2 };
const char* Name(SignInStatus s);

enum class SavedGameRequestStatus {
    Success = 1,
    TimeoutError = -1,
    InternalError = -2,
    AuthenticationError = -3,
    BadInputError = -4
};
const char* Name(SavedGameRequestStatus s);

enum class SelectUIStatus {
    SavedGameSelected = 1,
    UserClosedUI = 2,
    InternalError = -1,
    TimeoutError = -2,
    AuthenticationError = -3,
    BadInputError = -4
};

enum class DataSource { ReadCacheOrNetwork, ReadNetworkOnly };
enum class ConflictResolutionStrategy { UseLongestPlaytime, UseOriginal, UseUnmerged };

// A saved game as the service hands it out; it is open from a successful open until its commit.
class SavedGameMetadata {
public:
    virtual ~SavedGameMetadata() = default;
    virtual std::string Filename() const = 0;
    virtual bool IsOpen() const = 0;
};
using SavedGameHandle = std::shared_ptr<SavedGameMetadata>;

// No change of description, cover image or played time.
struct SavedGameMetadataUpdate {};

using Bytes = std::vector<uint8_t>;

class GameServices {
public:
    virtual ~GameServices() = default;
    virtual void SetDebugLogEnabled(bool enabled) = 0;
    virtual void Activate() = 0;
    virtual void Authenticate(std::function<void(SignInStatus)> done) = 0;
    virtual std::string LocalUserName() = 0;

    virtual void FetchAllSavedGames(DataSource source,
                                    std::function<void(SavedGameRequestStatus, std::vector<SavedGameHandle>)> done) = 0;
    virtual void OpenWithAutomaticConflictResolution(
        const std::string& filename, DataSource source, ConflictResolutionStrategy strategy,
        std::function<void(SavedGameRequestStatus, SavedGameHandle)> done) = 0;
    virtual void ShowSelectSavedGameUI(const std::string& title, unsigned maxDisplayedSavedGames, bool showCreate,
                                       bool showDelete, std::function<void(SelectUIStatus, SavedGameHandle)> done) = 0;
    virtual void CommitUpdate(const SavedGameHandle& handle, const SavedGameMetadataUpdate& update, const Bytes& data,
                              std::function<void(SavedGameRequestStatus, SavedGameHandle)> done) = 0;
    // Empty when no bytes came back (not the same as zero bytes).
    virtual void ReadBinaryData(const SavedGameHandle& handle,
                                std::function<void(SavedGameRequestStatus, std::optional<Bytes>)> done) = 0;
};

class AppRestart {
public:
    virtual ~AppRestart() = default;
    // Starts the app anew and ends this process; returns only by throwing when a step fails.
    virtual void Restart() = 0;
};

}  // namespace platform::services
