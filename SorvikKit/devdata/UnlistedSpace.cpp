/*
 * Adds up what the findings list and reports the rest of the bucket, if large enough, with its
 * leading folders.
 */
#include "SorvikKit/devdata/UnlistedSpace.h"

#include "shared/core/SaturatingSum.h"

namespace sorvik {

std::optional<UnlistedSpace> UnlistedSpace::compute(std::uint64_t bucketBytes, const std::vector<Finding> &findings,
                                                    const std::vector<Breakdown::UnlistedFolder> &folders)
{
    std::uint64_t listed = 0;
    for (const Finding &finding : findings)
        listed = saturatingAdd(listed, finding.allocatedBytes);
    // The first test keeps the unsigned subtraction from wrapping. A bucket of 100 MB with 60 MB
    // listed leaves 40 MB, below the minimum, so there is no row.
    if (bucketBytes <= listed || bucketBytes - listed < kMinimumBytes)
        return std::nullopt;
    const auto kept = folders.begin() + std::ptrdiff_t(std::min(folders.size(), kMaximumFolders));
    return UnlistedSpace { bucketBytes - listed, { folders.begin(), kept } };
}

} // namespace sorvik
