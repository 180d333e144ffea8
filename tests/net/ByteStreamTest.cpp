// The byte stream: growth, seeking and range checks.
#include <gtest/gtest.h>

#include "net/ByteStream.h"

using Net::Bytes;
using Net::ByteStream;

TEST(ByteStream, GrowsByDoublingFromTheCapacityAndKeepsContent) {
    ByteStream bs;
    EXPECT_EQ(bs.Capcity(), 256);
    Bytes data(300);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    bs.Write(data, 0, 300);
    EXPECT_EQ(bs.Capcity(), 512);
    EXPECT_EQ(bs.Position(), 300);
    // Writing left the position at 300, so it must be rewound before the content can be read back.
    bs.Seek(0, ByteStream::SEEK_BEGIN);
    Bytes back(300);
    EXPECT_EQ(bs.Read(back, 0, 300), 300);
    EXPECT_EQ(back, data);
}

TEST(ByteStream, SeekModes) {
    struct Case {
        int start, offset, whence, expect;
    } cases[] = {
        {10, 5, ByteStream::SEEK_BEGIN, 5},
        {10, 5, ByteStream::SEEK_CURRENT, 15},
        {10, 0, ByteStream::SEEK_FROM_END, 256},
        {10, -6, ByteStream::SEEK_FROM_END, 250},
        {10, 5, 7, 10},  // unknown whence leaves the position
    };
    for (auto& c : cases) {
        ByteStream bs;
        bs.Seek(c.start, ByteStream::SEEK_BEGIN);
        EXPECT_EQ(bs.Seek(c.offset, c.whence), c.expect) << c.whence << " " << c.offset;
    }
    ByteStream past;
    // Position 600 needs two doublings, 256 to 512 to 1024.
    past.Seek(600, ByteStream::SEEK_BEGIN);  // past the end grows the buffer
    EXPECT_EQ(past.Capcity(), 1024);
}

TEST(ByteStream, ReadStopsAtTheCapacity) {
    ByteStream bs;
    bs.Seek(0, ByteStream::SEEK_FROM_END);
    Bytes out(10);
    EXPECT_EQ(bs.Read(out, 0, 10), 0);
    bs.Seek(-4, ByteStream::SEEK_FROM_END);
    EXPECT_EQ(bs.Read(out, 0, 10), 4);
    EXPECT_THROW(bs.ReadByte(), std::out_of_range);
}

TEST(ByteStream, GrowthStopsBelowMaxSize) {
    ByteStream bs;
    // 8388608 is 256 doubled 15 times.
    bs.Seek(8388608 - 1, ByteStream::SEEK_BEGIN);
    EXPECT_EQ(bs.Capcity(), 8388608);
    bs.WriteByte(1);  // fills the last byte
    EXPECT_THROW(bs.WriteByte(2), std::out_of_range);
    EXPECT_EQ(bs.Capcity(), 8388608);
    ByteStream neg;
    // The seek itself accepts a negative position; only the write throws.
    neg.Seek(-1, ByteStream::SEEK_BEGIN);
    EXPECT_THROW(neg.WriteByte(1), std::out_of_range);
}

TEST(ByteStream, WriteChecksTheSourceRange) {
    ByteStream bs;
    Bytes src(4, 7);
    // 2 + 3 exceeds the four source bytes. The refused write must not move the position, or the
    // later check for 3 would fail.
    EXPECT_THROW(bs.Write(src, 2, 3), std::out_of_range);
    bs.Write(src, 1, 3);
    EXPECT_EQ(bs.Position(), 3);
}
