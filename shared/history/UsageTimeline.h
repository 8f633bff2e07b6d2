#pragma once
// The panel's history page: one headline per period, and the categories that changed most this week.

#include "shared/history/ChangeHeadline.h"
#include "shared/history/ChangePeriod.h"
#include "shared/core/Clock.h"
#include "shared/text/FormatContext.h"
#include "shared/history/UsageHistory.h"
#include "shared/files/WidgetSummary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class UsageTimeline
{
public:
    UsageTimeline() = delete;

    static constexpr std::int64_t threshold = 100'000'000;
    static constexpr std::size_t categoryLimit = 5;

    struct Period
    {
        ChangePeriod period = ChangePeriod::hour;
        std::optional<ChangeHeadline> headline;
        bool operator==(const Period &) const = default;
    };

    struct Category
    {
        std::string bucket;
        std::string label;
        std::int64_t changeBytes = 0;
        std::optional<int> rank; // position of the same id in the scan summary's categories
        bool operator==(const Category &) const = default;
    };

    // Always four entries: hour, day, week, month.
    static std::vector<Period> periods(const UsageHistory *history, std::optional<std::uint64_t> usedNow,
                                       SystemTime now, const FormatContext &context = {});

    // Nothing without current weekly categories; an empty list when none changed enough.
    static std::optional<std::vector<Category>> weekCategories(const UsageHistory *history,
                                                               const WidgetSummary *summary, SystemTime now);

    // The position of bucket among the summary's categories.
    static std::optional<int> rank(const WidgetSummary *summary, const std::string &bucket);
};

} // namespace sorvik
