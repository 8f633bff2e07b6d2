/*
 * Turns a drive's buckets or a folder's listing into slices that each carry their bytes and their
 * share of one total. Both builders leave out empty entries and pass their fractions through
 * share. A drive is measured against allocated plus hidden bytes, a folder against its directory's
 * own allocated bytes, and what the folder's slices don't cover goes into a closing slice.
 */
#include "SorvikKit/overview/UsageSegments.h"

#include "shared/core/SaturatingSum.h"

#include <algorithm>

namespace sorvik {

double UsageSegments::share(std::uint64_t bytes, std::uint64_t total)
{
    if (total == 0)
        return 0;
    // The cap matters when a part is larger than its total: 120 of 100 gives 1.0, not 1.2.
    return std::min(1.0, static_cast<double>(bytes) / static_cast<double>(total));
}

std::vector<UsageSegment> UsageSegments::drive(const std::vector<Breakdown::Bucket> &buckets,
                                               std::uint64_t allocatedBytes, std::optional<std::uint64_t> hiddenBytes)
{
    const std::uint64_t total = saturatingAdd(allocatedBytes, hiddenBytes.value_or(0));
    std::vector<Breakdown::Bucket> kept;
    std::copy_if(buckets.begin(), buckets.end(), std::back_inserter(kept),
                 [](const auto &bucket) { return bucket.allocatedBytes != 0; });
    // Largest first; buckets of equal size keep the order they came in.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto &a, const auto &b) { return a.allocatedBytes > b.allocatedBytes; });

    std::vector<UsageSegment> segments;
    for (const auto &bucket : kept) {
        segments.push_back({ bucket.bucket, UsageSegment::Kind::forBucket(bucket.bucket), bucket.label,
                             bucket.allocatedBytes, share(bucket.allocatedBytes, total) });
    }
    if (hiddenBytes && *hiddenBytes != 0)
        segments.push_back(
            { "hidden", UsageSegment::Kind::hidden(), "Hidden space", *hiddenBytes, share(*hiddenBytes, total) });
    return segments;
}

std::vector<UsageSegment> UsageSegments::folder(const Listing &listing)
{
    const std::uint64_t total = listing.directory.allocatedBytes;
    std::vector<UsageSegment> segments;
    std::uint64_t sum = 0;
    for (const auto &entry : listing.entries) {
        if (segments.size() == kFolderSlices)
            break;
        if (entry.allocatedBytes == 0)
            continue;
        // Taken from the slices made so far, not from the position in the listing, so skipped
        // empty entries leave no gap in the indexes.
        const int index = static_cast<int>(segments.size());
        segments.push_back({ "item:" + entry.name.display, UsageSegment::Kind::forItem(index), entry.name.display,
                             entry.allocatedBytes, share(entry.allocatedBytes, total) });
        sum = saturatingAdd(sum, entry.allocatedBytes);
    }
    // The test also guards the unsigned subtraction, which would wrap if the slices added up to
    // more than the directory. With a total of 100 and slices of 60 and 30, the rest is 10, a
    // share of 0.1.
    if (sum < total)
        segments.push_back({ "other", UsageSegment::Kind::other(), "Other", total - sum, share(total - sum, total) });
    return segments;
}

} // namespace sorvik
