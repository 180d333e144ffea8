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

std::string PackagedRoot() { return platform::Application::streamingAssetsPath; }
std::string WritableRoot() { return platform::Application::persistentDataPath; }
std::string PlatformName() { return CommonConfigs::platformName; }

std::string JoinPath(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

std::string ReadWholeFile(const std::string& path) { return platform::fs::ReadAll(path); }

void WriteFileAtomically(const std::string& path, const std::string& content) {
    // The writable data folder itself may not exist yet on a first run.
    platform::fs::WriteAtomic(path, content, true);
}

void CopyFileAtomically(const std::string& from, const std::string& to) {
    WriteFileAtomically(to, ReadWholeFile(from));
}

void RemoveIfExists(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) throw std::runtime_error("cannot delete " + path + ": " + ec.message());
}

}  // namespace Larkmoor
