/*
 * Works out which copies may be ticked and what their deletion frees. A selection holds only path
 * texts, so each question about it is answered by walking a result's groups and testing each
 * member with isTicked. Changes do not touch the selection in place: toggling, keeping and pruned
 * return another one for the caller to store. Ticks from an older result should pass through
 * pruned before they are used with a newer one.
 */
#include "SorvikKit/files/DuplicateSelection.h"

#include "shared/core/SaturatingSum.h"

#include <algorithm>

namespace sorvik {
namespace {

using Keep = DuplicateSelection::Keep;
using Member = DuplicatesResult::Member;

// Whether candidate replaces the current choice; an undated copy never does, and an undated choice
// gives way to the first dated copy. Ties keep the earlier copy.
bool replaces(Keep keep, const Member &candidate, const Member &choice)
{
    if (!candidate.modifiedUnix)
        return false;
    if (!choice.modifiedUnix)
        return true;
    // Both comparisons are strict, so equal dates do not replace. For copies undated, 5 and 9,
    // newest moves from the first to 5 and then 9, while oldest stops at 5.
    return keep == Keep::newest ? *candidate.modifiedUnix > *choice.modifiedUnix
                                : *candidate.modifiedUnix < *choice.modifiedUnix;
}

} // namespace

bool DuplicateSelection::isTicked(const Member &member) const
{
    return !member.path.lossy && paths.contains(member.path.display);
}

bool DuplicateSelection::canToggle(const Member &member, const Group &group) const
{
    if (member.path.lossy)
        return false;
    if (isTicked(member))
        return true;
    // The member itself is one of the unticked copies here, so two are needed for one to remain.
    // In a pair with one ticked, the count is 1 and the other copy is refused.
    const auto unticked = std::count_if(group.members.begin(), group.members.end(),
                                        [this](const Member &copy) { return !isTicked(copy); });
    return unticked >= 2;
}

DuplicateSelection DuplicateSelection::toggling(const Member &member, const Group &group) const
{
    if (!canToggle(member, group))
        return *this;
    DuplicateSelection next = *this;
    if (isTicked(member))
        next.paths.erase(member.path.display);
    else
        next.paths.insert(member.path.display);
    return next;
}

DuplicateSelection DuplicateSelection::keeping(Keep keep, const DuplicatesResult &result)
{
    DuplicateSelection selection;
    for (const auto &group : result.groups) {
        if (group.members.empty())
            continue;
        std::size_t kept = 0;
        for (std::size_t i = 1; i < group.members.size(); ++i) {
            if (replaces(keep, group.members[i], group.members[kept]))
                kept = i;
        }
        // The kept copy is chosen among all members, lossy ones included, so a lossy copy can be
        // the one kept while the others are ticked.
        for (std::size_t i = 0; i < group.members.size(); ++i) {
            if (i != kept && !group.members[i].path.lossy)
                selection.paths.insert(group.members[i].path.display);
        }
    }
    return selection;
}

std::vector<std::string> DuplicateSelection::tickedPaths(const DuplicatesResult &result) const
{
    std::vector<std::string> ticked;
    for (const auto &group : result.groups) {
        for (const auto &member : group.members) {
            if (isTicked(member))
                ticked.push_back(member.path.display);
        }
    }
    return ticked;
}

std::size_t DuplicateSelection::tickCount(const DuplicatesResult &result) const
{
    return tickedPaths(result).size();
}

std::uint64_t DuplicateSelection::freedBytes(const DuplicatesResult &result) const
{
    std::uint64_t freed = 0;
    for (const auto &group : result.groups) {
        std::size_t ticked = 0;
        std::uint64_t own = 0;
        for (const auto &member : group.members) {
            if (!isTicked(member))
                continue;
            ++ticked;
            // A clone shares its storage with another copy: deleting it frees nothing by itself.
            if (!member.clone)
                own = saturatingAdd(own, member.allocatedBytes);
        }
        if (ticked == 0)
            continue;
        // In a set of three, two ticks use the engine's figure for the whole set; one tick counts
        // only that copy's own bytes, which is 0 for a clone.
        freed = saturatingAdd(freed, ticked + 1 == group.members.size() ? group.reclaimableBytes : own);
    }
    return freed;
}

DuplicateSelection DuplicateSelection::pruned(const DuplicatesResult &result) const
{
    DuplicateSelection kept;
    for (const auto &group : result.groups) {
        std::vector<std::string> ticked;
        for (const auto &member : group.members) {
            if (isTicked(member))
                ticked.push_back(member.path.display);
        }
        // A set can shrink between results: with three copies and two ticked, losing the unticked
        // one leaves 2 of 2 ticked, so both ticks go. Ticks on paths in no group are dropped too.
        if (ticked.size() < group.members.size())
            kept.paths.insert(ticked.begin(), ticked.end());
    }
    return kept;
}

} // namespace sorvik
