// Reading a ZIP archive that lies in memory: the directory once at open, entries by name after.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

// The bytes all the entries of one archive may inflate to together. A few hundred kilobytes of
// deflate data can claim gigabytes; entries whose data overlap could claim them many times over.
inline constexpr uint64_t kMaxBundleInflatedBytes = uint64_t{256} << 20;

class ZipReader {
public:
    // Opens the archive held in [data, data + size), which must outlive the reader. Null and the
    // reason in `error` when it is not a readable archive, when two entries' data overlap, or when
    // its entries claim more than `maxInflated` bytes together.
    static std::unique_ptr<ZipReader> Open(const char* data, size_t size, std::string& error,
                                           uint64_t maxInflated = kMaxBundleInflatedBytes);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Entry names in archive order.
    const std::vector<std::string>& Names() const { return names_; }
    bool Contains(const std::string& name) const { return index_.count(name) != 0; }
    // The size the directory claims for the entry: 0 when there is no such entry or when the claim
    // cannot be true (more than its compressed bytes can inflate to), so that a caller sizing a
    // buffer by it never allocates for a lie.
    uint64_t ClaimedSize(const std::string& name) const {
        auto it = index_.find(name);
        return it == index_.end() || !it->second.plausible ? 0 : it->second.size;
    }
    // Replaces `out` with the entry's bytes (a buffer of the right size already is used as it is). False with the
    // reason when the entry is missing, larger than `maxSize`, encrypted, stored with an unknown method, or its data is
    // damaged (the size or the checksum differ from what the directory says).
    bool Read(const std::string& name, std::string& out, uint64_t maxSize, std::string& error);
    // The entry's comment, read from the directory on request (empty when it has none or cannot be read).
    std::string Comment(const std::string& name) const;

    // The bytes minizip reads through (its callbacks live in the .cpp).
    struct MemoryStream {
        const char* data;
        size_t size;
        uint64_t pos;
    };

private:
    struct Position {
        uint64_t directoryOffset;
        uint64_t entryNumber;
        uint64_t size;
        bool plausible;
    };
    ZipReader() = default;
    MemoryStream stream_{nullptr, 0, 0};
    void* archive_ = nullptr;
    std::vector<std::string> names_;
    std::unordered_map<std::string, Position> index_;  // first entry of a name wins
};

}  // namespace platform
