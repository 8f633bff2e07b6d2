#pragma once
// Byte sums that stop at the largest 64-bit value instead of wrapping: a wrapped total would show a
// busy disk as nearly idle.

#include <cstdint>
#include <limits>

namespace sorvik {

constexpr std::uint64_t kMaxBytes = std::numeric_limits<std::uint64_t>::max();

constexpr std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return a > kMaxBytes - b ? kMaxBytes : a + b;
}

template<typename Range> constexpr std::uint64_t saturatingSum(const Range &values)
{
    std::uint64_t total = 0;
    for (std::uint64_t v : values)
        total = saturatingAdd(total, v);
    return total;
}

} // namespace sorvik
