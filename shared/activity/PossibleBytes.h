#pragma once
// The most bytes a disk can move in a period, far above what the fastest drive a desktop holds can
// do. A stored figure beyond it cannot be a reading: it comes from a damaged file, and is dropped
// rather than shown.

#include "shared/core/Log.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace sorvik {

struct PossibleBytes
{
    static constexpr std::uint64_t perSecond = 64'000'000'000;
    // A calendar day lasts up to 25 hours where clocks are put back.
    static constexpr std::chrono::hours longestDay { 25 };
    static constexpr std::chrono::hours longestHour { 2 };

    static constexpr bool within(std::uint64_t bytes, std::chrono::seconds period)
    {
        return bytes / perSecond <= static_cast<std::uint64_t>(period.count());
    }

    // Drops each row whose bytes (a pair of read and written, from bytesOf) are more than a disk can
    // move in period, and says once per file for the life of the program that it did.
    template<typename Rows, typename BytesOf>
    static void dropImpossible(Rows &rows, std::chrono::seconds period, BytesOf bytesOf, std::atomic<bool> &logged,
                               std::string_view file)
    {
        const auto dropped = std::erase_if(rows, [&](const auto &row) {
            const auto [read, written] = bytesOf(row);
            return !within(read, period) || !within(written, period);
        });
        if (dropped == 0 || logged.exchange(true))
            return;
        Log("com.qetra.DiskSorvik", "SharedFiles")
            .error("Dropped " + std::to_string(dropped) + " impossible figures from " + std::string(file));
    }

    // The same for rows with read and written fields of their own.
    template<typename Rows>
    static void dropImpossible(Rows &rows, std::chrono::seconds period, std::atomic<bool> &logged,
                               std::string_view file)
    {
        dropImpossible(
            rows, period,
            [](const auto &row) {
                return std::pair { row.read, row.written };
            },
            logged, file);
    }
};

} // namespace sorvik
