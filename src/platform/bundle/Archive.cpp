// Writing byte-identical ZIP archives and bundle files through libzip.
#include "platform/bundle/Archive.h"

#include <zip.h>

#include <memory>

#include "platform/bundle/BundleError.h"
#include "platform/bundle/BundleOffset.h"
#include "platform/bundle/ZipLock.h"
#include "platform/crypto/Digest.h"

namespace platform {
namespace {
// 1980-01-01 00:00:00, the first DOS date: no clock or time zone can change it.
constexpr zip_uint16_t kDosTime = 0;
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint32_t kUnixFileMode = 0100644u;

[[noreturn]] void Fail(const std::string& what, const std::string& reason) {
    throw BundleError("cannot write archive: " + what + ": " + reason);
}
// Takes the message out of a zip_error_t that we own, and frees it.
std::string Reason(zip_error_t* err) {
    std::string reason = zip_error_strerror(err);
    zip_error_fini(err);
    return reason;
}
}  // namespace

std::string WriteArchive(const std::vector<ArchiveEntry>& entries) {
    if (entries.empty()) throw BundleError("cannot write archive: no entries");
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!buffer) Fail("buffer", Reason(&err));
    std::lock_guard lock(detail::ZipTimeLock());
    zip_t* za = zip_open_from_source(buffer, ZIP_TRUNCATE, &err);
    if (!za) {
        zip_source_free(buffer);
        Fail("open", Reason(&err));
    }
    // The buffer source outlives the archive handle so its bytes can be read after closing.
    zip_source_keep(buffer);
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(buffer, &zip_source_free);

    auto abandon = [&](const std::string& what) {
        std::string reason = zip_strerror(za);
        zip_discard(za);
        Fail(what, reason);
    };
    for (const auto& e : entries) {
        zip_source_t* s = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
        if (!s) abandon(e.name);
        zip_int64_t idx = zip_file_add(za, e.name.c_str(), s, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(s);
            abandon(e.name);
        }
        auto i = static_cast<zip_uint64_t>(idx);
        if (zip_file_set_dostime(za, i, kDosTime, kDosDate, 0) < 0 ||
            zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, kUnixFileMode << 16) < 0 ||
            zip_set_file_compression(za, i, e.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, e.compress ? 9 : 0) < 0)
            abandon(e.name);
        if (e.comment.size() > 0xffff) {
            zip_discard(za);
            Fail(e.name, "comment longer than 65,535 bytes");
        }
        if (!e.comment.empty() &&
            zip_file_set_comment(za, i, e.comment.data(), static_cast<zip_uint16_t>(e.comment.size()),
                                 ZIP_FL_ENC_UTF_8) < 0)
            abandon(e.name);
    }
    if (zip_close(za) < 0) abandon("close");

    if (zip_source_open(buffer) < 0) Fail("read back", zip_error_strerror(zip_source_error(buffer)));
    std::string out;
    char chunk[65536];
    for (;;) {
        zip_int64_t n = zip_source_read(buffer, chunk, sizeof chunk);
        if (n < 0) {
            std::string reason = zip_error_strerror(zip_source_error(buffer));
            zip_source_close(buffer);
            Fail("read back", reason);
        }
        if (n == 0) break;
        out.append(chunk, static_cast<size_t>(n));
    }
    zip_source_close(buffer);
    zip_error_fini(&err);
    return out;
}

BundleFile MakeBundleFile(std::string archive, bool withLeadIn) {
    BundleFile f;
    f.hash = crypto::Md5Hex(archive);
    f.offset = withLeadIn ? BundleOffset(f.hash) : 0;
    // Filler: the hash's own hex digits repeated. Deterministic, and it can never contain the
    // "PK" of a ZIP signature, so a reader at a wrong offset inside the lead-in fails cleanly.
    f.bytes.reserve(static_cast<size_t>(f.offset) + archive.size());
    for (int i = 0; i < f.offset; ++i) f.bytes.push_back(f.hash[static_cast<size_t>(i) % f.hash.size()]);
    f.bytes += archive;
    return f;
}

}  // namespace platform
