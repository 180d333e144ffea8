// ZIP archives in memory read through minizip, over an in-memory stream.
#include "platform/bundle/ZipReader.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

using Stream = ZipReader::MemoryStream;

// minizip asks for the stream it was given as `opaque`; there is nothing to open or close.
voidpf ZCALLBACK OpenStream(voidpf opaque, const void*, int) { return opaque; }

// Copies what is left from the stream position, up to `size` bytes. With 100 bytes in memory and
// the position at 90, a request for 32 yields 10 and moves the position to 100; the next request
// yields 0. A short count is how minizip learns that the data ended, since StreamError reports no
// error.
uLong ZCALLBACK ReadStream(voidpf, voidpf stream, void* buf, uLong size) {
    auto* s = static_cast<Stream*>(stream);
    uint64_t n = std::min<uint64_t>(size, s->pos < s->size ? s->size - s->pos : 0);
    std::memcpy(buf, s->data + s->pos, static_cast<size_t>(n));
    s->pos += n;
    return static_cast<uLong>(n);
}

uLong ZCALLBACK WriteStream(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellStream(voidpf, voidpf stream) { return static_cast<Stream*>(stream)->pos; }

// Moves the shared position, or returns -1 and leaves it where it was. The end itself is a valid
// target; a read there gives 0 bytes.
long ZCALLBACK SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<Stream*>(stream);
    uint64_t base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
        case ZLIB_FILEFUNC_SEEK_CUR: base = s->pos; break;
        case ZLIB_FILEFUNC_SEEK_END: base = s->size; break;
        default: return -1;
    }
    // Testing `offset` first keeps `size - offset` from wrapping, and comparing instead of adding
    // keeps `base + offset` from overflowing. With size 100 and position 60, a relative seek of 40
    // lands on 100, while one of 50 is refused because 60 > 50.
    if (offset > s->size || base > s->size - offset) return -1;
    s->pos = base + offset;
    return 0;
}

int ZCALLBACK CloseStream(voidpf, voidpf) { return 0; }
int ZCALLBACK StreamError(voidpf, voidpf) { return 0; }

// Turns a minizip result into the text callers get in `error`. minizip hands zlib's own negative
// codes through, so a negative code without a case here is reported as an inflate fault.
std::string Why(int code) {
    switch (code) {
        case UNZ_CRCERROR: return "damaged data (checksum)";
        case UNZ_BADZIPFILE: return "damaged archive";
        case UNZ_ERRNO: return "read error";
        case UNZ_INTERNALERROR: return "internal error";
        case UNZ_PARAMERROR: return "bad parameter";
        default: return code < 0 ? "damaged data (inflate)" : "error " + std::to_string(code);
    }
}

// Deflate cannot expand data more than about 1032 times; stored data is its own size. Both must fit
// in the archive.
bool PlausibleSizes(const unz_file_info64& info, size_t archiveSize) {
    // This bound also keeps the multiplication below from overflowing. Ten deflated bytes may
    // claim at most 10 * 1032 + 1024 = 11344 bytes.
    if (info.compressed_size > archiveSize) return false;
    if (info.compression_method == 0) return info.uncompressed_size == info.compressed_size;
    if (info.compression_method == Z_DEFLATED) return info.uncompressed_size <= info.compressed_size * 1032 + 1024;
    return true;  // refused by method when read
}

}  // namespace

std::unique_ptr<ZipReader> ZipReader::Open(const char* data, size_t size, std::string& error, uint64_t maxInflated) {
    std::unique_ptr<ZipReader> r(new ZipReader());
    r->stream_ = MemoryStream{data, size, 0};
    zlib_filefunc64_def io{};
    io.zopen64_file = OpenStream;
    io.zread_file = ReadStream;
    io.zwrite_file = WriteStream;
    io.ztell64_file = TellStream;
    io.zseek64_file = SeekStream;
    io.zclose_file = CloseStream;
    io.zerror_file = StreamError;
    io.opaque = &r->stream_;
    unzFile uf = unzOpen2_64("memory", &io);
    if (!uf) {
        error = "no archive directory";
        return nullptr;
    }
    r->archive_ = uf;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(uf, &global) != UNZ_OK) {
        error = "damaged archive directory";
        return nullptr;
    }
    // A directory entry takes at least 46 bytes: a count the bytes cannot hold is not believed.
    r->names_.reserve(static_cast<size_t>(std::min<ZPOS64_T>(global.number_entry, size / 46)));
    // Where each entry's data lies, to refuse entries that share bytes.
    struct Span {
        uint64_t begin, end;
        size_t entry;
    };
    std::vector<Span> spans;
    uint64_t inflated = 0;
    int rc = unzGoToFirstFile(uf);
    for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
        if (rc != UNZ_OK) {
            error = "damaged archive directory (entry " + std::to_string(i) + ")";
            return nullptr;
        }
        unz_file_info64 info{};
        std::string entry;
        bool ok = unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK;
        if (ok) {
            entry.resize(info.size_filename);
            ok = unzGetCurrentFileInfo64(uf, &info, entry.data(), static_cast<uLong>(entry.size()), nullptr, 0, nullptr,
                                         0) == UNZ_OK;
        }
        if (!ok) {
            error = "damaged archive directory (entry " + std::to_string(i) + ")";
            return nullptr;
        }
        unz64_file_pos pos{};
        unzGetFilePos64(uf, &pos);
        const bool plausible = PlausibleSizes(info, size);
        // An entry whose sizes cannot be true, or whose local header cannot be read, fails when it is
        // read and adds nothing here. Opened raw: only the header is read, nothing is inflated.
        if (plausible && info.compressed_size > 0 && unzOpenCurrentFile2(uf, nullptr, nullptr, 1) == UNZ_OK) {
            const uint64_t at = unzGetCurrentFileZStreamPos64(uf);
            unzCloseCurrentFile(uf);
            spans.push_back({at, at + info.compressed_size, r->names_.size()});
        }
        if (plausible) inflated += info.uncompressed_size;
        r->index_.emplace(entry,
                          Position{pos.pos_in_zip_directory, pos.num_of_file, info.uncompressed_size, plausible});
        r->names_.push_back(std::move(entry));
        rc = unzGoToNextFile(uf);
    }
    if (inflated > maxInflated) {
        error = "its entries inflate to " + std::to_string(inflated >> 20) + " MiB, over the bundle inflate limit of " +
                std::to_string(maxInflated >> 20) + " MiB";
        return nullptr;
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    for (size_t k = 1; k < spans.size(); ++k)
        if (spans[k].begin < spans[k - 1].end) {
            error = "entries \"" + r->names_[spans[k - 1].entry] + "\" and \"" + r->names_[spans[k].entry] +
                    "\" overlap (their data share bytes)";
            return nullptr;
        }
    return r;
}

ZipReader::~ZipReader() {
    if (archive_) unzClose(static_cast<unzFile>(archive_));
}

std::string ZipReader::Comment(const std::string& name) const {
    auto it = index_.find(name);
    if (it == index_.end()) return {};
    auto* uf = static_cast<unzFile>(archive_);
    unz64_file_pos pos{it->second.directoryOffset, it->second.entryNumber};
    unz_file_info64 info{};
    if (unzGoToFilePos64(uf, &pos) != UNZ_OK ||
        unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK || info.size_file_comment == 0)
        return {};
    // The directory's 16-bit length field bounds it: at most 65,535 bytes.
    std::string comment(info.size_file_comment, '\0');
    if (unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, comment.data(),
                                static_cast<uLong>(comment.size())) != UNZ_OK)
        return {};
    return comment;
}

// Positions the shared minizip handle on the entry, applies the refusals, then takes one of two
// paths: a direct copy for stored data, inflating for the rest. The handle and `stream_.pos` are
// changed on the way, so two reads on one reader must not overlap. After a false return `out` may
// hold partial or damaged bytes.
bool ZipReader::Read(const std::string& name, std::string& out, uint64_t maxSize, std::string& error) {
    auto it = index_.find(name);
    if (it == index_.end()) {
        error = "no such entry";
        return false;
    }
    auto* uf = static_cast<unzFile>(archive_);
    unz64_file_pos pos{it->second.directoryOffset, it->second.entryNumber};
    unz_file_info64 info{};
    if (unzGoToFilePos64(uf, &pos) != UNZ_OK ||
        unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        error = "damaged archive directory";
        return false;
    }
    // The size limit and the plausibility test both come before the resize below, so a false size
    // in the directory cannot cause a huge allocation.
    if (info.uncompressed_size > maxSize) {
        error = "entry too large";
        return false;
    }
    if (!it->second.plausible) {
        error = "damaged archive directory (the entry's sizes cannot be true)";
        return false;
    }
    // Bit 0 of the general purpose flags marks an encrypted entry.
    if (info.flag & 1) {
        error = "the entry is encrypted";
        return false;
    }
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
        error = "unsupported compression method " + std::to_string(info.compression_method);
        return false;
    }
    // Opening also compares the local header with the directory entry. When it fails no entry is
    // open, so there is nothing to close.
    if (int rc = unzOpenCurrentFile(uf); rc != UNZ_OK) {
        error = Why(rc);
        return false;
    }
    out.resize(static_cast<size_t>(info.uncompressed_size));
    if (info.compression_method == 0) {
        // Stored: the bytes are in memory already, and minizip would copy them a byte at a time.
        // The local header has been checked by the open; its sizes match the directory's.
        const ZPOS64_T at = unzGetCurrentFileZStreamPos64(uf);
        // The data position had to be taken before this, as it belongs to the open entry. No bytes
        // were read through minizip, so its checksum test does not cover this path and the CRC is
        // computed below instead.
        unzCloseCurrentFile(uf);
        // Written as a subtraction after the first test, so that a large `at` cannot overflow a
        // sum.
        if (at > stream_.size || stream_.size - at < out.size()) {
            error = "damaged archive (the entry's data lies beyond the end)";
            return false;
        }
        if (!out.empty()) std::memcpy(out.data(), stream_.data + at, out.size());
        if (crc32_z(0, reinterpret_cast<const Bytef*>(out.data()), out.size()) != info.crc) {
            error = Why(UNZ_CRCERROR);
            return false;
        }
        return true;
    }
    // The directory's size is only a claim: read exactly that much, then make sure nothing follows.
    size_t done = 0;
    while (done < out.size()) {
        // At most 1 GiB per call, so the count fits the int that unzReadCurrentFile returns.
        unsigned chunk = static_cast<unsigned>(std::min<size_t>(out.size() - done, 1u << 30));
        int n = unzReadCurrentFile(uf, out.data() + done, chunk);
        // Zero means the data ended before the claimed size was reached, a negative value is an
        // error code. Without the stop at zero the loop would not end.
        if (n <= 0) {
            unzCloseCurrentFile(uf);
            error = n < 0 ? Why(n) : "size differs from the directory";
            return false;
        }
        done += static_cast<size_t>(n);
    }
    char extra;
    if (int n = unzReadCurrentFile(uf, &extra, 1); n != 0) {
        unzCloseCurrentFile(uf);
        error = n < 0 ? Why(n) : "size differs from the directory";
        return false;
    }
    // Closing checks the checksum once all the data has been read.
    if (int rc = unzCloseCurrentFile(uf); rc != UNZ_OK) {
        error = Why(rc);
        return false;
    }
    return true;
}

}  // namespace platform
