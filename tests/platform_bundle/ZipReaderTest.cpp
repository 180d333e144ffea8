// The in-memory archive reader on hand-made archives: what a bundle from elsewhere may hold.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MemoryBound.h"
#include "platform/bundle/Archive.h"
#include "platform/bundle/ZipReader.h"

using platform::ZipReader;

namespace {

// Works bit by bit without a table. The mask 0 - (c & 1) is all ones when the low bit is set and
// zero otherwise, so the polynomial is applied without a branch. Empty input gives ~0xFFFFFFFF =
// 0.
uint32_t Crc32(const std::string& s) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Low byte first, as zip stores numbers: 20 becomes 14 00. Bits above the lower 16 are dropped.
void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// One stored entry as written into both headers; the fields are what the directory claims.
struct Entry {
    std::string name;
    std::string data;
    uint32_t crc;
    uint32_t size;  // the uncompressed size claimed
    uint16_t flags = 0;
    uint16_t method = 0;  // 0: stored
    int dataOf = -1;      // >= 0: no data of its own, the directory points at that entry's
    size_t missing = 0;   // bytes of the data left out of the archive (the headers still count them)
};

// Builds an entry whose claims are true. The tests below then falsify one claim at a time.
Entry Stored(std::string name, std::string data) {
    Entry e{std::move(name), std::move(data), 0, 0};
    e.crc = Crc32(e.data);
    e.size = static_cast<uint32_t>(e.data.size());
    return e;
}

std::string Archive(const std::vector<Entry>& entries) {
    std::string out, directory;
    std::vector<uint32_t> offsets;
    for (const auto& e : entries) {
        const auto offset = e.dataOf >= 0 ? offsets.at(size_t(e.dataOf)) : static_cast<uint32_t>(out.size());
        offsets.push_back(offset);
        auto header = [&](std::string& h, bool central) {
            Put32(h, central ? 0x02014b50 : 0x04034b50);
            if (central) Put16(h, 20);  // made by
            Put16(h, 20);               // needed
            Put16(h, e.flags);
            Put16(h, e.method);
            Put32(h, 0);  // time and date
            Put32(h, e.crc);
            Put32(h, static_cast<uint32_t>(e.data.size()));  // compressed: stored as it is
            Put32(h, e.size);
            Put16(h, static_cast<uint32_t>(e.name.size()));
            Put16(h, 0);  // extra
            if (central) {
                Put16(h, 0);  // comment
                Put16(h, 0);  // disk
                Put16(h, 0);  // internal attributes
                Put32(h, 0);  // external attributes
                Put32(h, offset);
            }
            h += e.name;
        };
        if (e.dataOf < 0) {
            header(out, false);
            out += e.data.substr(0, e.data.size() - e.missing);
        }
        header(directory, true);
    }
    const auto directoryOffset = static_cast<uint32_t>(out.size());
    out += directory;
    Put32(out, 0x06054b50);
    Put32(out, 0);  // disks
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put32(out, static_cast<uint32_t>(directory.size()));
    Put32(out, directoryOffset);
    Put16(out, 0);  // comment
    return out;
}

// `size` zero bytes as one raw deflate stream, made a megabyte at a time.
Entry DeflatedZeros(std::string name, uint32_t size) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    const std::string chunk(1 << 20, '\0');
    std::string out;
    char buf[65536];
    uint32_t crc = 0;
    for (uint32_t left = size;;) {
        const uint32_t n = std::min<uint32_t>(left, uint32_t(chunk.size()));
        crc = uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(chunk.data()), n));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
        z.avail_in = n;
        left -= n;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            out.append(buf, sizeof buf - z.avail_out);
        } while (z.avail_out == 0);
        if (left == 0) break;
    }
    deflateEnd(&z);
    Entry e{std::move(name), out, crc, size};
    e.method = 8;
    return e;
}

}  // namespace

TEST(ZipReader, ReadsStoredAndDeflatedEntriesByName) {
    const std::string longName = std::string(3000, 'n') + ".bytes";
    // The same checks run on a hand-made archive and on one from the library's own writer, so both
    // must show the same names in the same order. The name of 3006 characters rules out a small
    // fixed name buffer.
    for (const std::string& bytes :
         {Archive({Stored("a.bytes", "alpha"), Stored(longName, "long"), Stored("empty", "")}),
          platform::WriteArchive({{"a.bytes", "alpha"}, {longName, "long"}, {"empty", ""}})}) {
        std::string error;
        auto r = ZipReader::Open(bytes.data(), bytes.size(), error);
        ASSERT_TRUE(r) << error;
        EXPECT_EQ(r->Names(), (std::vector<std::string>{"a.bytes", longName, "empty"}));
        // Starts filled so that a read which leaves old text behind would show, above all for the
        // empty entry.
        std::string out = "left over";
        ASSERT_TRUE(r->Read("a.bytes", out, 1 << 20, error)) << error;
        EXPECT_EQ(out, "alpha");
        ASSERT_TRUE(r->Read(longName, out, 1 << 20, error)) << error;
        EXPECT_EQ(out, "long");
        ASSERT_TRUE(r->Read("empty", out, 1 << 20, error)) << error;
        EXPECT_EQ(out, "");
        EXPECT_FALSE(r->Read("missing", out, 1 << 20, error));
        EXPECT_FALSE(r->Contains("missing"));
    }
}

TEST(ZipReader, EntriesThatLieOrCannotBeReadFailWithTheReason) {
    struct Case {
        const char* what;
        Entry entry;
        const char* reason;
    };
    Entry badCrc = Stored("e", "some bytes");
    badCrc.crc ^= 1;
    Entry shorter = Stored("e", "some bytes");
    shorter.size -= 3;  // the directory claims less than is there
    Entry encrypted = Stored("e", "some bytes");
    encrypted.flags = 1;
    Entry bzip2 = Stored("e", "some bytes");
    bzip2.method = 12;
    Entry inflatesTooFar = Stored("e", "some bytes");  // ten bytes of "deflate" cannot make 100 kB
    inflatesTooFar.method = 8;
    inflatesTooFar.size = 100000;
    Entry cutShort = Stored("e", std::string(100, 'c'));  // the data would end past the archive's end
    cutShort.missing = 90;
    const Case cases[] = {
        {"checksum differs", badCrc, "checksum"},
        {"stored size differs", shorter, "cannot be true"},
        {"deflated size beyond what its data can give", inflatesTooFar, "cannot be true"},
        {"encrypted", encrypted, "encrypted"},
        {"unknown method", bzip2, "compression method 12"},
        {"stored data past the end", cutShort, "lies beyond the end"},
    };
    for (const auto& c : cases) {
        const std::string bytes = Archive({c.entry});
        std::string error;
        auto r = ZipReader::Open(bytes.data(), bytes.size(), error);
        ASSERT_TRUE(r) << c.what << ": " << error;
        std::string out;
        EXPECT_FALSE(r->Read("e", out, 1 << 20, error)) << c.what;
        if (std::string(c.reason) == "cannot be true") {
            EXPECT_EQ(r->ClaimedSize("e"), 0u) << c.what;
        }
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    // A size over the caller's limit is refused before anything is read or allocated.
    const std::string big = Archive({Stored("e", std::string(5000, 'b'))});
    std::string error, out;
    auto r = ZipReader::Open(big.data(), big.size(), error);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->Read("e", out, 4999, error));
    EXPECT_EQ(error, "entry too large");
    EXPECT_TRUE(r->Read("e", out, 5000, error)) << error;
}

// Both records are valid, so nothing but their order in the directory decides.
TEST(ZipReader, TheFirstOfTwoEntriesWithOneNameWins) {
    const std::string bytes = Archive({Stored("same", "first"), Stored("same", "second")});
    std::string error, out;
    auto r = ZipReader::Open(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(r) << error;
    ASSERT_TRUE(r->Read("same", out, 100, error)) << error;
    EXPECT_EQ(out, "first");
}

// Several directory entries naming one stream would inflate it once each: the archive is refused as
// it opens, before anything is inflated.
TEST(ZipReader, EntriesWhoseDataOverlapAreRefused) {
    const Entry first = Stored("a.png", "alpha");
    Entry again = first;
    again.name = "c.png";
    again.dataOf = 0;
    const std::string bytes = Archive({first, Stored("b.png", "beta"), again});
    std::string error;
    EXPECT_FALSE(ZipReader::Open(bytes.data(), bytes.size(), error));
    EXPECT_EQ(error, "entries \"a.png\" and \"c.png\" overlap (their data share bytes)");
}

TEST(ZipReader, AllEntriesTogetherInflateToTheBundleLimitAtMost) {
    testsupport::MemoryCeiling ceiling(200);  // the open inflates nothing
    const Entry hundred = DeflatedZeros("0.bytes", 100u << 20);
    ASSERT_LT(hundred.data.size(), 200000u);
    std::vector<Entry> entries;
    for (int i = 0; i < 3; ++i) {
        entries.push_back(hundred);
        entries.back().name = std::to_string(i) + ".bytes";
        const std::string bytes = Archive(entries);
        std::string error;
        auto r = ZipReader::Open(bytes.data(), bytes.size(), error);
        if (i < 2) {
            EXPECT_TRUE(r) << error;
        } else {
            EXPECT_FALSE(r);
            EXPECT_EQ(error, "its entries inflate to 300 MiB, over the bundle inflate limit of 256 MiB");
        }
    }
    // The limit itself is allowed, a byte over it is not.
    const std::string small = Archive({Stored("a", std::string(3000, 'a')), Stored("b", std::string(2000, 'b'))});
    std::string error;
    EXPECT_TRUE(ZipReader::Open(small.data(), small.size(), error, 5000)) << error;
    EXPECT_FALSE(ZipReader::Open(small.data(), small.size(), error, 4999));
}
