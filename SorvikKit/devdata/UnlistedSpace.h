#pragma once
// The part of an area's breakdown bucket that none of its findings lists, with the first few folders the
// engine names for it. Shown only when the gap is large enough to matter.

#include "SorvikKit/records/Breakdown.h"
#include "SorvikKit/records/FindingsResult.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sorvik {

struct UnlistedSpace
{
    // The smallest gap worth a row (decimal bytes).
    static constexpr std::uint64_t kMinimumBytes = 50'000'000;
    static constexpr std::size_t kMaximumFolders = 3;

    std::uint64_t bytes = 0;
    std::vector<Breakdown::UnlistedFolder> folders;

    // The bucket less every finding (of any verdict, excluded ones too); none when the findings fill the
    // bucket or the gap is below the minimum.
    static std::optional<UnlistedSpace> compute(std::uint64_t bucketBytes, const std::vector<Finding> &findings,
                                                const std::vector<Breakdown::UnlistedFolder> &folders);

    bool operator==(const UnlistedSpace &) const = default;
};

} // namespace sorvik
