#pragma once
// The words for a change of used space: the headline of one period and the single history line of
// the widget and the panel's overview.

#include "shared/history/ChangeHeadline.h"
#include "shared/history/ChangePeriod.h"
#include "shared/core/Clock.h"
#include "shared/text/FormatContext.h"
#include "shared/history/UsageHistory.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sorvik {

class HistoryLine
{
public:
    HistoryLine() = delete;

    static ChangeHeadline headline(std::uint64_t usedNow, std::uint64_t usedThen, bool exact,
                                   std::optional<std::uint64_t> sinceUnixMs, ChangePeriod period, SystemTime now,
                                   const FormatContext &context = {});

    // Nothing without a current change for the period. With includeGrower, a growth names the
    // category that made at least half of it.
    static std::optional<std::string> text(const UsageHistory *history, std::optional<ChangePeriod> period,
                                           std::optional<std::uint64_t> usedNow, bool includeGrower, SystemTime now,
                                           const FormatContext &context = {});

    // Whether the history is recent enough for that period's change to count.
    static bool isCurrent(const UsageHistory &history, ChangePeriod period, SystemTime now);
};

} // namespace sorvik
