/*
 * Keeps a set of ticked path texts and answers questions about it by walking a listing the caller
 * passes in each time. Ticks are added by whole folder or one by one; the paths, count and bytes
 * of a selection are worked out from the set and the listing together.
 */
#include "SorvikKit/cleaning/TrashSelection.h"

#include "shared/core/SaturatingSum.h"

namespace sorvik {

TrashSelection::TrashSelection(const TrashListing &listing)
{
    for (const auto &trash : listing.trashes)
        set(trash, true);
}

void TrashSelection::keepListed(const TrashListing &listing)
{
    std::set<std::string> kept;
    for (const auto &trash : listing.trashes)
        for (const auto &item : trash.items)
            if (ticked.contains(item.id()))
                kept.insert(item.id());
    ticked = std::move(kept);
}

void TrashSelection::toggle(const std::string &path)
{
    // erase returns how many entries it removed, so 0 means the path was not ticked and becomes
    // ticked now. Whether the item can be ticked is not checked here; tickedPaths and tickedBytes
    // do that.
    if (!ticked.erase(path))
        ticked.insert(path);
}

void TrashSelection::set(const TrashListing::Trash &trash, bool on)
{
    for (const auto &item : trash.items) {
        if (!on)
            ticked.erase(item.id());
        else if (item.canBeTicked())
            ticked.insert(item.id());
    }
}

TrashSelection::GroupState TrashSelection::state(const TrashListing::Trash &trash) const
{
    // Only items that can be ticked count: a lossy one would otherwise keep the folder mixed for good,
    // and its box could never untick the folder.
    std::size_t tickable = 0;
    std::size_t on = 0;
    for (const auto &item : trash.items) {
        if (!item.canBeTicked())
            continue;
        ++tickable;
        on += isTicked(item.id()) ? 1 : 0;
    }
    // Tested before the comparison below, since a folder with nothing to tick has 0 of 0 and would
    // come out as ticked.
    if (on == 0)
        return GroupState::unticked;
    return on == tickable ? GroupState::ticked : GroupState::mixed;
}

std::vector<std::string> TrashSelection::tickedPaths(const TrashListing &listing) const
{
    std::vector<std::string> paths;
    for (const auto &trash : listing.trashes)
        for (const auto &item : trash.items)
            if (isTicked(item.id()) && item.canBeTicked())
                paths.push_back(item.id());
    return paths;
}

std::size_t TrashSelection::tickedItemCount(const TrashListing &listing) const
{
    return tickedPaths(listing).size();
}

std::uint64_t TrashSelection::tickedBytes(const TrashListing &listing) const
{
    std::uint64_t bytes = 0;
    for (const auto &trash : listing.trashes)
        for (const auto &item : trash.items)
            if (isTicked(item.id()) && item.canBeTicked())
                bytes = saturatingAdd(bytes, item.allocatedBytes);
    return bytes;
}

bool TrashSelection::allTicked(const TrashListing &listing) const
{
    // This total includes items that cannot be ticked, which tickedItemCount leaves out: with 3
    // items, 1 of them lossy, at most 2 are counted and the answer is false.
    std::size_t total = 0;
    for (const auto &trash : listing.trashes)
        total += trash.items.size();
    return tickedItemCount(listing) == total;
}

} // namespace sorvik
