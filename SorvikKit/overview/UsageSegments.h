#pragma once
// Builds the slices of used space: a drive's from its breakdown by category and its hidden space, a
// folder's from its listing (its first eight entries and the rest).

#include "SorvikKit/overview/UsageSegment.h"
#include "SorvikKit/records/Breakdown.h"
#include "SorvikKit/records/Listing.h"

#include <optional>
#include <vector>

namespace sorvik {

struct UsageSegments
{
    static constexpr std::size_t kFolderSlices = 8;

    // The share of bytes in a total: 0 of a zero total, never above 1.
    static double share(std::uint64_t bytes, std::uint64_t total);

    static std::vector<UsageSegment> drive(const std::vector<Breakdown::Bucket> &buckets, std::uint64_t allocatedBytes,
                                           std::optional<std::uint64_t> hiddenBytes);
    static std::vector<UsageSegment> folder(const Listing &listing);
};

} // namespace sorvik
