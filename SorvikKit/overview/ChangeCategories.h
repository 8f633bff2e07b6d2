#pragma once
// The by-category rows under the change chart: what grew most and what shrank most, as many as the card's
// width allows, largest gain first.

#include "shared/history/UsageHistory.h"

#include <vector>

namespace sorvik {

struct ChangeCategories
{
    // fullWidth: the card spans both columns (4 gains and 2 losses, 6 rows); else 2, 1 and 3.
    static std::vector<UsageHistory::CategoryChange> rows(const std::vector<UsageHistory::CategoryChange> &changes,
                                                          bool fullWidth);
};

} // namespace sorvik
