#pragma once
// The copies of duplicate sets ticked for deletion, held by their path texts, with the rules that make a
// deletion safe: a lossy path is never ticked, and every set keeps at least one unticked copy. Builds
// the Keep Newest / Keep Oldest choices and the list, count and bytes handed to a deletion.

#include "SorvikKit/records/DuplicatesResult.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace sorvik {

struct DuplicateSelection
{
    using Member = DuplicatesResult::Member;
    using Group = DuplicatesResult::Group;

    enum class Keep { newest, oldest };

    std::set<std::string> paths;

    bool isTicked(const Member &member) const;
    // Unticking is always allowed; ticking only while another copy of the set stays unticked.
    bool canToggle(const Member &member, const Group &group) const;
    DuplicateSelection toggling(const Member &member, const Group &group) const;

    // Every copy of every set but the newest (or oldest) one, lossy copies left out; earlier ticks drop.
    static DuplicateSelection keeping(Keep keep, const DuplicatesResult &result);

    // The ticked copies in set order, then copy order.
    std::vector<std::string> tickedPaths(const DuplicatesResult &result) const;
    std::size_t tickCount(const DuplicatesResult &result) const;
    // What deleting the ticked copies frees: the engine's figure for a set left with one copy, else the
    // ticked copies that hold storage of their own.
    std::uint64_t freedBytes(const DuplicatesResult &result) const;
    // The ticks still valid in a new answer; a set whose every copy would be ticked loses its ticks.
    DuplicateSelection pruned(const DuplicatesResult &result) const;

    bool empty() const { return paths.empty(); }
    bool operator==(const DuplicateSelection &) const = default;
};

} // namespace sorvik
