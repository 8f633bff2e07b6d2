/*
 * Picks the categories that grew most during the week and gives each its rank through the lookup
 * the timeline uses. Missing or outdated weekly data is kept apart from data in which no category
 * grew enough.
 */
#include "shared/history/WeekGrowth.h"

#include "shared/history/HistoryLine.h"
#include "shared/text/IcuSupport.h"
#include "shared/history/UsageTimeline.h"

#include <algorithm>

namespace sorvik {

WeekGrowth WeekGrowth::make(const UsageHistory *history, const WidgetSummary *summary, SystemTime now)
{
    if (!history || !HistoryLine::isCurrent(*history, ChangePeriod::week, now))
        return { Kind::hidden, {} };
    const UsageHistory::Change *change = history->change(ChangePeriod::week);
    if (!change || !change->categories)
        return { Kind::hidden, {} };

    std::vector<UsageHistory::CategoryChange> grown;
    // The signed comparison drops shrinkage, so the later cast to unsigned never sees a negative
    // value.
    std::copy_if(change->categories->begin(), change->categories->end(), std::back_inserter(grown),
                 [](const auto &c) { return c.changeBytes >= threshold; });
    if (grown.empty())
        return { Kind::nothing, {} };
    std::stable_sort(grown.begin(), grown.end(), [](const auto &a, const auto &b) {
        if (a.changeBytes != b.changeBytes)
            return a.changeBytes > b.changeBytes;
        return icu_support::scalarLess(a.label, b.label);
    });
    // Cut only after sorting: growths of 1, 4, 2 and 3 GB leave 4, 3 and 2.
    if (grown.size() > limit)
        grown.resize(limit);

    WeekGrowth result { Kind::rows, {} };
    for (const auto &c : grown)
        result.rows.push_back(
            { c.bucket, c.label, static_cast<std::uint64_t>(c.changeBytes), UsageTimeline::rank(summary, c.bucket) });
    return result;
}

} // namespace sorvik
