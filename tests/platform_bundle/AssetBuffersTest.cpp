// The kept buffers of the asset code: reused by the next load, and bounded in number and size.
#include <gtest/gtest.h>

#include <vector>

#include "platform/bundle/AssetBuffers.h"

namespace {
namespace buffers = platform::buffers;

// Empties the list (buffers taken and dropped are freed).
void Drain() {
    while (buffers::Kept() > 0) buffers::Take(0);
}

TEST(AssetBuffers, AGivenBackBufferServesTheNextTakeWithoutNewMemory) {
    Drain();
    std::string a = buffers::Take(1 << 20);
    ASSERT_EQ(a.size(), size_t(1) << 20);
    const char* storage = a.data();
    buffers::GiveBack(std::move(a));
    EXPECT_EQ(buffers::Kept(), 1u);
    std::string b = buffers::Take(512 << 10);  // smaller: the same storage, shrunk
    EXPECT_EQ(b.data(), storage);
    EXPECT_EQ(b.size(), size_t(512) << 10);
    EXPECT_EQ(buffers::Kept(), 0u);
}

TEST(AssetBuffers, TheProcessKeepsAFewBuffersOfBoundedSizeOnly) {
    Drain();
    std::vector<std::string> taken;
    for (size_t i = 0; i < buffers::kKeptBuffers + 3; ++i) taken.push_back(buffers::Take((i + 1) << 16));
    const char* largest = taken.back().data();
    for (auto& b : taken) buffers::GiveBack(std::move(b));
    EXPECT_EQ(buffers::Kept(), buffers::kKeptBuffers);
    // The largest ones stay: the next take of the largest size gets the largest buffer back.
    std::string big = buffers::Take((buffers::kKeptBuffers + 3) << 16);
    EXPECT_EQ(big.data(), largest);
    Drain();
    buffers::GiveBack(std::string(buffers::kMaxKeptBytes + 1, 'x'));
    EXPECT_EQ(buffers::Kept(), 0u) << "an oversized buffer is freed, not kept";
}

}  // namespace
