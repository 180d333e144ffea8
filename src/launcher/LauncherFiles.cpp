// File helpers of the launcher.
#include "launcher/LauncherFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "config/CommonConfigs.h"
#include "platform/engine/Application.h"
#include "platform/fs/Files.h"

namespace fs = std::filesystem;

namespace Larkmoor {

// Gives the launcher its folders and a few file operations on top of the platform's file layer.
// Copies are a whole read followed by an atomic write, so a reader of the target never meets a
// half-copied file.
std::string PackagedRoot() { return platform::Application::streamingAssetsPath; }
std::string WritableRoot() { return platform::Application::persistentDataPath; }
std::string PlatformName() { return CommonConfigs::platformName; }

std::string JoinPath(const std::string& a, const std::string& b) {
    // "data" and "data/" joined with "x" both give "data/x", and an empty a gives just "x". A
    // slash at the start of b is not looked at.
    if (a.empty()) return b;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

void CopyFileAtomically(const std::string& from, const std::string& to) {
    // The writable data folder itself may not exist yet on a first run: WriteAtomic makes it.
    platform::fs::WriteAtomic(to, platform::fs::ReadAll(from));
}

void RemoveIfExists(const std::string& path) {
    std::error_code ec;
    // A file that is not there sets no error, so only a real failure to delete throws.
    fs::remove(path, ec);
    if (ec) throw std::runtime_error("cannot delete " + path + ": " + ec.message());
}

}  // namespace Larkmoor
