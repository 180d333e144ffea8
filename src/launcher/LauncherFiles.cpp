// File helpers of the launcher.
#include "launcher/LauncherFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "host/CommonConfigs.h"
#include "platform/engine/Application.h"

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

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) throw std::runtime_error("cannot read " + path);
    return std::move(out).str();
}

void WriteFileAtomically(const std::string& path, const std::string& content) {
    const std::string temp = path + ".tmp";
    // The writable data folder itself may not exist yet on a first run.
    if (auto parent = fs::path(path).parent_path(); !parent.empty()) fs::create_directories(parent);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + temp + ": " + std::strerror(errno));
        out.write(content.data(), std::streamsize(content.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp);
            throw std::runtime_error("cannot write " + temp);
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp);
        throw std::runtime_error("cannot replace " + path + ": " + ec.message());
    }
}

void CopyFileAtomically(const std::string& from, const std::string& to) { WriteFileAtomically(to, ReadWholeFile(from)); }

void RemoveIfExists(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) throw std::runtime_error("cannot delete " + path + ": " + ec.message());
}

}  // namespace Larkmoor
