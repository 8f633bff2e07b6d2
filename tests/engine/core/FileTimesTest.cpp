#include "engine/core/FileTimes.h"

#include <gtest/gtest.h>

#include <limits>

using namespace sorvik::engine;

TEST(FileTimes, MillisecondsAreExactForEveryTimeAFileCanHold)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    const struct
    {
        struct timespec time;
        std::int64_t ms;
    } cases[] = {
        { { 0, 0 }, 0 },
        { { 1'700'000'000, 123'999'999 }, 1'700'000'000'123 },
        // Before 1970 the sum is cut toward zero: a nanosecond before is still 0.
        { { -1, 999'999'999 }, 0 },
        { { -1, 0 }, -1'000 },
        { { -2, 500'000'000 }, -1'500 },
        // The years 2262 and 1677, where seconds in nanoseconds stop fitting 64 bits, and ext4's last.
        { { 9'300'000'000, 1'000'000 }, 9'300'000'000'001 },
        { { -9'300'000'000, 0 }, -9'300'000'000'000 },
        { { 15'032'385'535, 999'999'999 }, 15'032'385'535'999 },
        // Beyond what milliseconds hold in 64 bits (only a crafted file system says so): the nearest end.
        { { kMax, 999'999'999 }, kMax },
        { { kMin, 0 }, kMin },
    };
    for (const auto &c : cases)
        EXPECT_EQ(unixMillis(c.time), c.ms) << c.time.tv_sec << " s " << c.time.tv_nsec << " ns";
}
