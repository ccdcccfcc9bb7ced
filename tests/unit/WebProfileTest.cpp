// The web engine profile's cache size, from the stored "CacheLimit".
#include "web/WebProfile.h"

#include <cstdint>
#include <gtest/gtest.h>

TEST(CacheLimit, KilobytesBecomeBytesUpToTheEnginesLimit) {
    const struct {
        std::uint32_t kilobytes;
        int bytes;
    } cases[] = {{1048576, 1073741824},    {0, 0}, {1, 1024}, {2097151, 2147482624}, {2097152, 2147483647},
                 {0xFFFFFFFFu, 2147483647}};
    for (const auto& c : cases)
        EXPECT_EQ(CacheBytesFromLimit(c.kilobytes), c.bytes) << c.kilobytes;
}
