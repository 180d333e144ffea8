// Libraries opened on first use: a missing one fails the call with the reason, a present one is
// opened once and its functions reached.
#include <gtest/gtest.h>

#include "platform/dl/Library.h"

namespace dl = platform::dl;

TEST(LazyLibrary, AMissingLibraryOrSymbolFailsWithTheReason) {
    EXPECT_EQ(dl::Resolve("libno-such-library.so.7", "f"), nullptr);
    EXPECT_NE(dl::LastError().find("cannot load libno-such-library.so.7"), std::string::npos) << dl::LastError();
    EXPECT_FALSE(dl::Loaded("libno-such-library.so.7"));

    EXPECT_EQ(dl::Resolve("libcurl.so.4", "no_such_function_here"), nullptr);
    EXPECT_EQ(dl::LastError(), "libcurl.so.4 has no no_such_function_here");
}

TEST(LazyLibrary, APresentLibraryIsOpenedOnceAndItsFunctionsCalled) {
    using Version = const char* (*)();
    auto version = dl::Function<Version>("libcurl.so.4", "curl_version");
    ASSERT_NE(version, nullptr) << dl::LastError();
    EXPECT_EQ(std::string(version()).rfind("libcurl/", 0), 0u) << version();
    EXPECT_TRUE(dl::Loaded("libcurl.so.4"));
    EXPECT_EQ(dl::Resolve("libcurl.so.4", "curl_version"), reinterpret_cast<void*>(version));
}
