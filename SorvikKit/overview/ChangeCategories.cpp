/*
 * Splits the changes into gains and losses, sorts each by size, and takes a fixed share of both
 * before filling the rows left free. A final sort puts the chosen rows in display order.
 * Categories without a change are dropped, and fewer rows come back when there are not enough
 * others.
 */
#include "SorvikKit/overview/ChangeCategories.h"

#include <algorithm>

namespace sorvik {

std::vector<UsageHistory::CategoryChange>
ChangeCategories::rows(const std::vector<UsageHistory::CategoryChange> &changes, bool fullWidth)
{
    using Change = UsageHistory::CategoryChange;
    std::vector<Change> grew;
    std::vector<Change> shrank;
    for (const auto &change : changes) {
        if (change.changeBytes > 0)
            grew.push_back(change);
        else if (change.changeBytes < 0)
            shrank.push_back(change);
    }
    std::stable_sort(grew.begin(), grew.end(),
                     [](const Change &a, const Change &b) { return a.changeBytes > b.changeBytes; });
    std::stable_sort(shrank.begin(), shrank.end(),
                     [](const Change &a, const Change &b) { return a.changeBytes < b.changeBytes; });

    // With full width, 1 gain and 7 losses, the first pass takes 1 and 2 rows, and the next 3
    // losses fill the card up to 6.
    const std::size_t grewLimit = fullWidth ? 4 : 2;
    const std::size_t shrankLimit = fullWidth ? 2 : 1;
    const std::size_t maximum = grewLimit + shrankLimit;
    const std::size_t grewTaken = std::min(grew.size(), grewLimit);
    const std::size_t shrankTaken = std::min(shrank.size(), shrankLimit);

    std::vector<Change> rows(grew.begin(), grew.begin() + static_cast<std::ptrdiff_t>(grewTaken));
    rows.insert(rows.end(), shrank.begin(), shrank.begin() + static_cast<std::ptrdiff_t>(shrankTaken));
    // Rows one side leaves free go to the other side's next entries, gains first.
    std::vector<Change> rest(grew.begin() + static_cast<std::ptrdiff_t>(grewTaken), grew.end());
    rest.insert(rest.end(), shrank.begin() + static_cast<std::ptrdiff_t>(shrankTaken), shrank.end());
    for (std::size_t i = 0; i < rest.size() && rows.size() < maximum; ++i)
        rows.push_back(rest[i]);

    // Needed because filled-in gains were appended after the losses; the largest loss ends up
    // last.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Change &a, const Change &b) { return a.changeBytes > b.changeBytes; });
    return rows;
}

} // namespace sorvik
