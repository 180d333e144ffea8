// Fresh temporary names beside a file.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <system_error>

#include "platform/fs/Files.h"

namespace platform::fs {

std::string FreshHiddenSibling(const std::string& target, std::string_view suffix) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path path(target);
    const std::string stem = "." + path.filename().string() + "." + std::to_string(::getpid()) + "-";
    while (true) {
        std::filesystem::path temp = path.parent_path() / (stem + std::to_string(counter++) + std::string(suffix));
        std::error_code ec;  // a folder that cannot be read fails later, on the write
        if (!std::filesystem::exists(temp, ec)) return temp.string();
    }
}

}  // namespace platform::fs
