// The desktop sign-in and saved-game stand-in, and the desktop relaunch.
#include "platform/services/desktop/DesktopGameServices.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/engine/EngineLog.h"
#include "platform/fs/Files.h"
#include "platform/services/desktop/Deferred.h"

namespace stdfs = std::filesystem;

namespace platform::services {
namespace {
// Keeps saved games as plain files in one folder, a file per name, and answers sign-in, listing,
// picking, opening, reading and committing from there. Requests do their work in the next frame,
// with Self() as owner, and report through the caller's callback. A successful sign-in must come
// before listing, picking or opening; reading and committing need a handle from an open, since
// listed and picked handles are closed. The relaunch is separate: it runs the program again with
// the arguments stored earlier by SetProcessArguments.
class DesktopSavedGame : public SavedGameMetadata {
public:
    DesktopSavedGame(std::string name, bool open) : name_(std::move(name)), open_(open) {}
    std::string Filename() const override { return name_; }
    bool IsOpen() const override { return open_; }
    // The state lives in the shared object, so everyone holding this handle sees it closed.
    void Close() { open_ = false; }

private:
    std::string name_;
    bool open_;
};

// Gives null for a null handle and for one of another implementation; read and commit report both
// as BadInputError.
std::shared_ptr<DesktopSavedGame> AsDesktop(const SavedGameHandle& h) {
    return std::dynamic_pointer_cast<DesktopSavedGame>(h);
}

// When a saved game was last written, in local time ("" when the file cannot be asked).
std::string WrittenAt(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return "";
    std::tm local{};
    if (!localtime_r(&st.st_mtime, &local)) return "";
    char text[32];
    // strftime returns 0 when the text does not fit, and the buffer's content is then unspecified.
    return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) ? text : "";
}

std::vector<std::string>& ProcessArguments() {
    static std::vector<std::string> args;
    return args;
}
}  // namespace

const char* Name(SignInStatus s) {
    switch (s) {
        case SignInStatus::Success: return "Success";
        case SignInStatus::InternalError: return "InternalError";
        case SignInStatus::Canceled: return "Canceled";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "InternalError";
}

const char* Name(SavedGameRequestStatus s) {
    switch (s) {
        case SavedGameRequestStatus::Success: return "Success";
        case SavedGameRequestStatus::TimeoutError: return "TimeoutError";
        case SavedGameRequestStatus::InternalError: return "InternalError";
        case SavedGameRequestStatus::AuthenticationError: return "AuthenticationError";
        case SavedGameRequestStatus::BadInputError: return "BadInputError";
    }
    return "InternalError";
}

// A name becomes part of a file path, so it must stay a single plain component: "slot-1.sav"
// passes, while "a/b", ".." and hidden names fail.
bool IsSavedGameName(const std::string& name) {
    if (name.empty() || name.size() > 100 || name[0] == '.') return false;
    // The unsigned char parameter matters: isalnum is undefined for negative char values, which
    // bytes above 127 can be.
    return std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '_' || c == '-'; });
}

std::string LoginName() {
    passwd entry{};
    passwd* pw = nullptr;
    std::vector<char> buffer(16384);
    // A return of 0 with pw left null means that the user has no entry, hence both tests. The name
    // points into buffer and is copied into the returned string before buffer goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &pw) == 0 && pw && pw->pw_name && *pw->pw_name)
        return pw->pw_name;
    // Read on the main thread while the services are set up.
    if (const char* user = std::getenv("USER"); user && *user) return user;  // NOLINT(concurrency-mt-unsafe)
    return "player";
}

DesktopGameServices::DesktopGameServices(DesktopGameServicesOptions options) : options_(std::move(options)) {}

// The outcome is the configured one. signedIn_ changes only when the deferred step runs, and a
// result other than Success also ends an earlier sign-in.
void DesktopGameServices::Authenticate(std::function<void(SignInStatus)> done) {
    RunNextFrame(
        [this, done] {
            signedIn_ = options_.signIn == SignInStatus::Success;
            if (debugLog_) EngineLog::Info(std::string("game services: sign-in ") + Name(options_.signIn));
            if (done) done(options_.signIn);
        },
        Self());
}

std::vector<std::string> DesktopGameServices::ListNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing: the loop ends and
    // the names found so far are returned, possibly none.
    for (auto it = stdfs::directory_iterator(options_.folder, ec); !ec && it != stdfs::directory_iterator();
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (it->is_regular_file(ec) && IsSavedGameName(name)) names.push_back(name);
    }
    // Directory order is unspecified; sorting keeps the list stable and decides which game is
    // picked when there is no picker.
    std::sort(names.begin(), names.end());
    return names;
}

void DesktopGameServices::FetchAllSavedGames(
    DataSource, std::function<void(SavedGameRequestStatus, std::vector<SavedGameHandle>)> done) {
    RunNextFrame(
        [this, done] {
            std::vector<SavedGameHandle> list;
            // Sign-in is tested when the deferred step runs, not when the request is made.
            if (!signedIn_) {
                if (done) done(SavedGameRequestStatus::AuthenticationError, list);
                return;
            }
            for (auto& n : ListNames()) list.push_back(std::make_shared<DesktopSavedGame>(n, false));
            if (done) done(SavedGameRequestStatus::Success, list);
        },
        Self());
}

void DesktopGameServices::OpenWithAutomaticConflictResolution(
    const std::string& filename, DataSource, ConflictResolutionStrategy,
    std::function<void(SavedGameRequestStatus, SavedGameHandle)> done) {
    // done is called without a test here, as in the picker, commit and read, so it must hold a
    // function; Authenticate and FetchAllSavedGames accept an empty one.
    RunNextFrame(
        [this, filename, done] {
            if (!signedIn_) return done(SavedGameRequestStatus::AuthenticationError, nullptr);
            // Must precede the path, because the name is joined to the folder unchanged.
            if (!IsSavedGameName(filename)) return done(SavedGameRequestStatus::BadInputError, nullptr);
            std::string path = options_.folder + "/" + filename;
            std::error_code ec;
            try {
                // Opening a saved game that does not exist yet creates it, empty.
                if (!stdfs::exists(path, ec)) platform::fs::WriteAtomic(path, "", true);
            } catch (const std::exception& e) {
                EngineLog::Warning(std::string("game services: ") + e.what());
                return done(SavedGameRequestStatus::InternalError, nullptr);
            }
            // Each open makes a new handle with its own open state, so closing one leaves another
            // handle to the same file open.
            done(SavedGameRequestStatus::Success, std::make_shared<DesktopSavedGame>(filename, true));
        },
        Self());
}

void DesktopGameServices::ShowSelectSavedGameUI(const std::string& title, unsigned maxDisplayedSavedGames, bool, bool,
                                                std::function<void(SelectUIStatus, SavedGameHandle)> done) {
    RunNextFrame(
        [this, title, maxDisplayedSavedGames, done] {
            if (!signedIn_) return done(SelectUIStatus::AuthenticationError, nullptr);
            auto names = ListNames();
            // Keeps the first names in sorted order: with a limit of 5 and eight files, the last
            // three are not offered.
            if (names.size() > maxDisplayedSavedGames) names.resize(maxDisplayedSavedGames);
            std::string shown;
            for (auto& n : names) shown += (shown.empty() ? "" : ", ") + n;
            EngineLog::Info("game services: " + title + ": " + (shown.empty() ? "(no saved games)" : shown));
            if (!options_.picker) {
                // Nobody to answer a picker: the first saved game is the one chosen.
                if (names.empty()) return done(SelectUIStatus::UserClosedUI, nullptr);
                EngineLog::Info("game services: picked " + names.front());
                return done(SelectUIStatus::SavedGameSelected,
                            std::make_shared<DesktopSavedGame>(names.front(), false));
            }
            std::vector<SavedGameEntry> entries;
            for (auto& n : names) entries.push_back({n, WrittenAt(options_.folder + "/" + n)});
            // The callback holds its own copy of names, so the chosen index still matches the list
            // shown if the folder changes meanwhile. It does not capture this, so it does not
            // depend on the service still existing.
            options_.picker->Show(title, entries, [names, done](std::optional<size_t> chosen) {
                // A dismissed picker and an index past the end count as closing it; with three
                // names, index 3 is refused.
                if (!chosen || *chosen >= names.size()) {
                    EngineLog::Info("game services: picker closed, nothing picked");
                    return done(SelectUIStatus::UserClosedUI, nullptr);
                }
                EngineLog::Info("game services: picked " + names[*chosen]);
                done(SelectUIStatus::SavedGameSelected, std::make_shared<DesktopSavedGame>(names[*chosen], false));
            });
        },
        Self());
}

// The bytes are copied into the deferred step, so the caller may change or free its buffer after
// the call.
void DesktopGameServices::CommitUpdate(const SavedGameHandle& handle, const SavedGameMetadataUpdate&, const Bytes& data,
                                       std::function<void(SavedGameRequestStatus, SavedGameHandle)> done) {
    auto game = AsDesktop(handle);
    RunNextFrame(
        [this, game, handle, data, done] {
            // Openness is tested when the step runs: of two commits queued on one open handle, the
            // second gets BadInputError once the first has succeeded. Sign-in needs no test, as
            // only a signed-in open creates open handles.
            if (!game || !game->IsOpen()) return done(SavedGameRequestStatus::BadInputError, handle);
            try {
                platform::fs::WriteAtomic(options_.folder + "/" + game->Filename(),
                                          std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                                          true);
            } catch (const std::exception& e) {
                EngineLog::Warning(std::string("game services: ") + e.what());
                // The handle stays open after a failed write, so the commit can be tried again
                // without another open.
                return done(SavedGameRequestStatus::InternalError, handle);
            }
            // A commit closes the saved game, as on the phone: the next write opens it again.
            game->Close();
            done(SavedGameRequestStatus::Success, handle);
        },
        Self());
}

// Reading leaves the handle open, so one open can serve a read and then a commit.
void DesktopGameServices::ReadBinaryData(const SavedGameHandle& handle,
                                         std::function<void(SavedGameRequestStatus, std::optional<Bytes>)> done) {
    auto game = AsDesktop(handle);
    RunNextFrame(
        [this, game, done] {
            if (!game || !game->IsOpen()) return done(SavedGameRequestStatus::BadInputError, std::nullopt);
            try {
                std::string bytes = platform::fs::ReadAll(options_.folder + "/" + game->Filename());
                // A game just created by its open has no bytes and gives an empty vector inside
                // the optional; nullopt is for failures.
                done(SavedGameRequestStatus::Success, Bytes(bytes.begin(), bytes.end()));
            } catch (const std::exception& e) {
                EngineLog::Warning(std::string("game services: ") + e.what());
                done(SavedGameRequestStatus::InternalError, std::nullopt);
            }
        },
        Self());
}

void SetProcessArguments(int argc, char** argv) {
    auto& args = ProcessArguments();
    // Copies the strings, leaving out the null pointer that ends argv. Restart throws if this has
    // not run.
    args.assign(argv, argv + argc);
}

void DesktopRestart::Restart() {
    // A local copy, because execv wants writable char pointers; it must stay unchanged once they
    // are taken.
    auto args = ProcessArguments();
    if (args.empty()) throw std::runtime_error("Restart: the process's arguments are not known");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    EngineLog::Info("restarting");
    // Replacing the process discards stdio buffers, so pending output has to be written out first.
    std::fflush(nullptr);
    // This link names the running executable whatever argv[0] or the working directory says. On
    // success execv does not return and no destructors run, so reaching the throw means it failed.
    execv("/proc/self/exe", argv.data());
    throw std::runtime_error(std::string("Restart: cannot execute the program again: ") +
                             std::system_category().message(errno));
}

}  // namespace platform::services
