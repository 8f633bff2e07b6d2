#pragma once
// A file time as the engine keeps it: whole milliseconds since 1970, cut toward zero.

#include <cstdint>
#include <ctime>
#include <limits>

namespace sorvik::engine {

// Exact for every time a file system can hold: seconds times 10^9 passes 64 bits after the year 2262,
// which ext4 and XFS store and anybody may set, so milliseconds are taken from seconds and nanoseconds
// apart. Only a crafted file system can say more than 64 bits of milliseconds hold: the nearest end.
inline std::int64_t unixMillis(const struct timespec &t)
{
    const std::int64_t seconds = t.tv_sec;
    std::int64_t ms = 0;
    if (__builtin_mul_overflow(seconds, 1000, &ms) || __builtin_add_overflow(ms, t.tv_nsec / 1'000'000, &ms))
        return seconds < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    // Before 1970 a part of a millisecond counts toward zero, as dividing the whole in nanoseconds does.
    if (seconds < 0 && t.tv_nsec % 1'000'000 != 0)
        ++ms;
    return ms;
}

} // namespace sorvik::engine
