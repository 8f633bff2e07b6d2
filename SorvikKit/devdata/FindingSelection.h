#pragma once
// The ticks of one findings area, and what they add up to over the area's findings (in the engine's
// order). Every count and list is taken per finding of that list: a path listed twice counts twice, and
// a ticked path no finding has counts for nothing.

#include "SorvikKit/records/FindingsResult.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace sorvik {

struct FindingSelection
{
    std::set<std::string> paths;

    // Every safe finding that is not excluded and whose path we can hand back.
    static FindingSelection defaults(const std::vector<Finding> &findings);
    // A lossy path never; a kept finding only when the engine would delete it as a file or folder.
    static bool canTick(const Finding &finding);

    bool isTicked(const Finding &finding) const;
    // The selection after a tick or untick; a path no usable finding has cannot be added.
    FindingSelection toggling(const Finding &finding, const std::vector<Finding> &findings) const;

    // Ticked paths the engine rates safe, in list order: its safe clean takes them.
    std::vector<std::string> safePaths(const std::vector<Finding> &findings) const;
    // The other ticked paths (review and keep), in list order: deleted through a list after review.
    std::vector<std::string> reviewPaths(const std::vector<Finding> &findings) const;
    // Ticked findings the engine would keep.
    std::vector<Finding> tickedKeeps(const std::vector<Finding> &findings) const;
    std::uint64_t numberTicked(const std::vector<Finding> &findings) const;
    std::uint64_t tickedBytes(const std::vector<Finding> &findings) const;

    bool operator==(const FindingSelection &) const = default;
};

} // namespace sorvik
