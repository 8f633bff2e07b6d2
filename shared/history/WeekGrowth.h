#pragma once
// Which categories of the startup disk grew by at least 100 MB over the last seven days.

#include "shared/core/Clock.h"
#include "shared/history/UsageHistory.h"
#include "shared/files/WidgetSummary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct WeekGrowth
{
    static constexpr std::int64_t threshold = 100'000'000;
    static constexpr std::size_t limit = 3;

    enum class Kind { rows, hidden, nothing };

    struct Row
    {
        std::string bucket;
        std::string label;
        std::uint64_t bytes = 0;
        std::optional<int> rank;
        bool operator==(const Row &) const = default;
    };

    Kind kind = Kind::hidden;
    std::vector<Row> rows; // only for Kind::rows, largest first

    // hidden: no usable weekly data; nothing: no category grew enough.
    static WeekGrowth make(const UsageHistory *history, const WidgetSummary *summary, SystemTime now);

    bool operator==(const WeekGrowth &) const = default;
};

} // namespace sorvik
