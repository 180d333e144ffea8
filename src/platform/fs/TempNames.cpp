// Fresh temporary names beside a file, and the sweep of those that dead processes left.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fmt/format.h>
#include <system_error>

#include "platform/fs/Files.h"

namespace platform::fs {
namespace {

uint64_t NameDigest(std::string_view name) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    return h;
}

}  // namespace

std::string TempPathBeside(const std::string& target, std::string_view suffix) {
    namespace stdfs = std::filesystem;
    static std::atomic<unsigned> counter{0};
    const stdfs::path t(target);
    const std::string stem = fmt::format(".{0:016x}.{1}-", NameDigest(t.filename().string()), ::getpid());
    while (true) {
        stdfs::path temp = t.parent_path() / (stem + std::to_string(counter++) + std::string(suffix));
        std::error_code ec;  // a folder that cannot be read fails later, on the write
        if (!stdfs::exists(stdfs::symlink_status(temp, ec))) return temp.string();
    }
}

size_t RemoveStaleTempFiles(const std::string& folder, std::string_view suffix) {
    namespace stdfs = std::filesystem;
    size_t removed = 0;
    std::error_code ec;
    for (stdfs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // "." + 16 hex digits + "." + pid + "-" + counter + suffix
        if (name.size() < 20 + suffix.size() || name[0] != '.' || name[17] != '.' || !name.ends_with(suffix)) continue;
        if (name.find_first_not_of("0123456789abcdef", 1) != 17) continue;
        const std::string rest = name.substr(18, name.size() - 18 - suffix.size());
        const auto dash = rest.find('-');
        if (dash == std::string::npos || dash == 0 || dash > 9 ||
            rest.find_first_not_of("0123456789-") != std::string::npos)
            continue;
        const long pid = std::stol(rest.substr(0, dash));
        // A process that still runs may be writing it; only one that is gone leaves it for ever.
        if (pid <= 0 || pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code removeEc;
        std::error_code typeEc;
        if (it->is_regular_file(typeEc) && stdfs::remove(it->path(), removeEc)) ++removed;
    }
    return removed;
}

}  // namespace platform::fs
