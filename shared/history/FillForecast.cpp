/*
 * Extends the month's growth in a straight line to estimate when the free bytes run out, and words
 * the result in weeks or months. The history supplies the starting amount and time, the capacity
 * the present used and free bytes. Data that is missing, stale, inexact or outside the accepted
 * ranges ends in no sentence.
 */
#include "shared/history/FillForecast.h"

#include "shared/history/HistoryLine.h"
#include "shared/text/CountText.h"

#include <cmath>
#include <limits>

namespace sorvik {
namespace {

constexpr std::int64_t kLeastGrowth = 1'000'000'000;
constexpr double kWeek = 604'800;
constexpr double kEightWeeks = 4'838'400;
constexpr double kMonth = 2'630'016;
constexpr double kTwoYears = 63'120'384;

} // namespace

std::optional<std::string> FillForecast::text(const UsageHistory *history,
                                              const std::optional<VolumeCapacity> &capacity, SystemTime now)
{
    if (!history || !capacity || !HistoryLine::isCurrent(*history, ChangePeriod::month, now))
        return std::nullopt;
    const UsageHistory::Change *change = history->change(ChangePeriod::month);
    if (!change || !change->exact || !change->usedBytesThen || !change->sinceUnixMs)
        return std::nullopt;

    // Both terms are in seconds; the stored start is in milliseconds.
    const double elapsed = std::chrono::duration<double>(now.time_since_epoch()).count() -
        static_cast<double>(*change->sinceUnixMs) / 1000.0;
    constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const std::uint64_t used = std::min(capacity->usedBytes(), kMost);
    const std::int64_t growth =
        static_cast<std::int64_t>(used) - static_cast<std::int64_t>(std::min(*change->usedBytesThen, kMost));
    if (growth < kLeastGrowth || !(elapsed > 0))
        return std::nullopt;

    // With 2 GB grown in 2,592,000 seconds and 10 GB free this gives 12,960,000 seconds, worded as
    // 5 months. The growth check above keeps the divisor from being zero.
    const double untilFull = static_cast<double>(capacity->freeBytes) / (static_cast<double>(growth) / elapsed);
    std::string amount;
    if (untilFull < kWeek || untilFull >= kTwoYears)
        return std::nullopt;
    // Just under eight weeks still reads as 8 weeks; from there on at least 1.84 months are
    // rounded, so 1 month never appears.
    if (untilFull < kEightWeeks) {
        const long long weeks = std::llround(untilFull / kWeek);
        amount = CountText::of(static_cast<std::uint64_t>(weeks), "week", "weeks");
    } else {
        amount = CountText::of(static_cast<std::uint64_t>(std::llround(untilFull / kMonth)), "month", "months");
    }
    return "At this pace, the disk fills in about " + amount + ".";
}

} // namespace sorvik
