#pragma once
// One reading of the startup disk's cumulative byte counters (since boot), with the used space when
// the reader had it.

#include <chrono>
#include <cstdint>
#include <optional>

namespace sorvik {

struct CounterSample
{
    std::chrono::system_clock::time_point date;
    std::uint64_t readBytes = 0;
    std::uint64_t writtenBytes = 0;
    std::optional<std::uint64_t> usedBytes;

    bool operator==(const CounterSample &) const = default;
};

// Whole minutes since 1970-01-01 00:00 UTC, rounded down.
inline std::int64_t minuteNumber(std::chrono::system_clock::time_point t)
{
    return std::chrono::floor<std::chrono::minutes>(t.time_since_epoch()).count();
}

inline std::chrono::system_clock::time_point minuteStart(std::int64_t minute)
{
    return std::chrono::system_clock::time_point(std::chrono::minutes(minute));
}

} // namespace sorvik
