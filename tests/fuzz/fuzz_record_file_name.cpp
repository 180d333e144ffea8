// The file-name check of version records: every accepted name, joined to a folder, stays inside it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "launcher/VersionData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string name(reinterpret_cast<const char*>(data), size);
    if (!Larkmoor::IsSafeRecordFileName(name)) return 0;
    const std::filesystem::path root = "/data/Script";
    auto joined = (root / name).lexically_normal();
    auto rel = joined.lexically_relative(root);
    if (rel.empty() || *rel.begin() == ".." || rel.is_absolute() || rel == ".") std::abort();
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) std::abort();
    // The join must not have swallowed a segment (it names a file below the root, not the root).
    if ((root / name).lexically_normal() != root / rel) std::abort();
    return 0;
}
