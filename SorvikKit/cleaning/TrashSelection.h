#pragma once
// Which Trash items the user has ticked in the Trash review sheet, known by their path text, and the
// sheet's questions about them. Every count looks only at items the listing holds, so a tick of an item
// that has left the Trash counts for nothing and is never deleted.

#include "SorvikKit/records/TrashListing.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace sorvik {

struct TrashSelection
{
    enum class GroupState { ticked, unticked, mixed };

    std::set<std::string> ticked;

    TrashSelection() = default;
    // Every item that can be ticked (a lossy path cannot be deleted safely, so it never is).
    explicit TrashSelection(const TrashListing &listing);

    // Drops the ticks of items the listing no longer holds; new items stay unticked.
    void keepListed(const TrashListing &listing);
    void toggle(const std::string &path);
    void set(const TrashListing::Trash &trash, bool on);
    // Over the items that can be ticked; a folder without any is unticked.
    GroupState state(const TrashListing::Trash &trash) const;
    bool isTicked(const std::string &path) const { return ticked.contains(path); }

    // Listing order: folder by folder, each folder's items in its own order (not the sheet's sort).
    std::vector<std::string> tickedPaths(const TrashListing &listing) const;
    std::size_t tickedItemCount(const TrashListing &listing) const;
    std::uint64_t tickedBytes(const TrashListing &listing) const;
    // Every listed item is ticked (true for a listing without items).
    bool allTicked(const TrashListing &listing) const;

    bool operator==(const TrashSelection &) const = default;
};

} // namespace sorvik
