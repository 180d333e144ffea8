// Writing ZIP archives that are byte-identical for identical input: entries in the given order, one
// fixed timestamp, fixed attributes, deflate at a fixed level.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct ArchiveEntry {
    std::string name;
    std::string data;
    // Already-compressed data (PNG, Ogg) is stored as is: deflating it gains nothing and costs
    // every load an inflate pass.
    bool compress = true;
    // Stored as the entry's comment: where the entry came from, for messages (a script's source path).
    std::string comment;
};

// Builds the archive in memory. Throws BundleError when libzip refuses (an empty list or a repeated
// entry name included).
std::string WriteArchive(const std::vector<ArchiveEntry>& entries);

// A bundle file: the lead-in (when `withLeadIn`) followed by the archive. The lead-in is
// BundleOffset(hash) filler bytes, where hash is the archive's MD5 as 32 lower-case hex digits.
struct BundleFile {
    std::string bytes;  // what goes to disk
    std::string hash;   // what the manifest records
    int offset = 0;     // where the archive starts in `bytes`
};
BundleFile MakeBundleFile(std::string archive, bool withLeadIn);

}  // namespace platform
