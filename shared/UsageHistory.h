/*
 * Plain value types compared member by member, with optional fields for figures that may be
 * absent. The lookup by period returns a pointer into the record's own list, so the record must
 * outlive it and the list must not be modified while it is in use.
 */
#pragma once
// The startup disk's used-space history as the engine reports it: the volume, one change per period
// and optionally the curve's points.

#include "shared/ChangePeriod.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct UsageHistory
{
    static constexpr std::int64_t currentSchema = 1;

    struct Volume
    {
        std::string name;
        std::string uuid;
        std::uint64_t totalBytes = 0;
        std::uint64_t usedBytes = 0;
        std::uint64_t freeBytes = 0;
        bool operator==(const Volume &) const = default;
    };

    struct CategoryChange
    {
        std::string bucket;
        std::string label;
        std::int64_t changeBytes = 0;
        bool operator==(const CategoryChange &) const = default;
    };

    struct Change
    {
        ChangePeriod period = ChangePeriod::hour;
        std::optional<std::uint64_t> sinceUnixMs;
        bool exact = false;
        std::optional<std::uint64_t> usedBytesThen;
        // Signed, unlike the byte totals, so that a drop in used space can be held.
        std::optional<std::int64_t> changeBytes;
        std::optional<double> changeRatio;
        // An absent list and an empty one are different values and compare unequal.
        std::optional<std::vector<CategoryChange>> categories;
        bool operator==(const Change &) const = default;
    };

    struct Point
    {
        std::uint64_t atUnixMs = 0;
        std::uint64_t usedBytes = 0;
        bool operator==(const Point &) const = default;
    };

    std::int64_t schema = currentSchema;
    std::chrono::system_clock::time_point writtenAt;
    Volume volume;
    std::vector<Change> changes;
    std::optional<std::vector<Point>> points;

    // The first change of that period, or none.
    const Change *change(ChangePeriod period) const;

    // Includes writtenAt, so records with the same figures but different times are unequal.
    bool operator==(const UsageHistory &) const = default;
};

} // namespace sorvik
