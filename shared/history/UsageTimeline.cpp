/*
 * Builds the data of the history page from a stored history: a headline for each period and the
 * week's largest category changes. Both parts ask HistoryLine whether the history is current for
 * the period in question, and the headline wording comes from there too. Categories are filtered,
 * sorted and then cut, so the largest changes remain, each paired with its place in the scan
 * summary.
 */
#include "shared/history/UsageTimeline.h"

#include "shared/history/HistoryLine.h"
#include "shared/text/IcuSupport.h"

#include <algorithm>

namespace sorvik {
namespace {

std::uint64_t magnitude(std::int64_t value)
{
    // Unsigned subtraction from zero gives the absolute value even for the lowest int64, whose
    // signed negation would overflow.
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

} // namespace

std::vector<UsageTimeline::Period> UsageTimeline::periods(const UsageHistory *history,
                                                          std::optional<std::uint64_t> usedNow, SystemTime now,
                                                          const FormatContext &context)
{
    std::vector<Period> result;
    for (ChangePeriod period : changeperiod::allCases) {
        Period entry { period, std::nullopt };
        // A non-null change implies a non-null history, which the fallback to the stored amount
        // relies on. The entry is added either way, without a headline if there is no usable
        // change.
        const UsageHistory::Change *change =
            history && HistoryLine::isCurrent(*history, period, now) ? history->change(period) : nullptr;
        if (change && change->usedBytesThen)
            entry.headline = HistoryLine::headline(usedNow.value_or(history->volume.usedBytes), *change->usedBytesThen,
                                                   change->exact, change->sinceUnixMs, period, now, context);
        result.push_back(std::move(entry));
    }
    return result;
}

std::optional<std::vector<UsageTimeline::Category>>
UsageTimeline::weekCategories(const UsageHistory *history, const WidgetSummary *summary, SystemTime now)
{
    if (!history || !HistoryLine::isCurrent(*history, ChangePeriod::week, now))
        return std::nullopt;
    const UsageHistory::Change *change = history->change(ChangePeriod::week);
    if (!change || !change->categories)
        return std::nullopt;

    std::vector<UsageHistory::CategoryChange> kept;
    std::copy_if(change->categories->begin(), change->categories->end(), std::back_inserter(kept),
                 [](const auto &c) { return magnitude(c.changeBytes) >= static_cast<std::uint64_t>(threshold); });
    // Growth and shrinkage compete by size: -3 GB comes before +2 GB. The label settles equal
    // sizes.
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) {
        if (magnitude(a.changeBytes) != magnitude(b.changeBytes))
            return magnitude(a.changeBytes) > magnitude(b.changeBytes);
        return icu_support::scalarLess(a.label, b.label);
    });
    if (kept.size() > categoryLimit)
        kept.resize(categoryLimit);

    std::vector<Category> result;
    for (const auto &c : kept)
        result.push_back({ c.bucket, c.label, c.changeBytes, rank(summary, c.bucket) });
    return result;
}

std::optional<int> UsageTimeline::rank(const WidgetSummary *summary, const std::string &bucket)
{
    if (!summary)
        return std::nullopt;
    // Positions count from 0, and the first match wins.
    for (std::size_t i = 0; i < summary->categories.size(); ++i) {
        if (summary->categories[i].id == bucket)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

} // namespace sorvik
