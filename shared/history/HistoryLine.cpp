/*
 * Compares two amounts of used space and words the difference, either as a headline with amount,
 * detail and spoken text or as one line. Both go through changeParts, which settles sign, size,
 * percentage and time phrase, so the two forms agree on the same input. Changes below the
 * threshold read as no change. The line form reads a stored history and first asks whether it is
 * still current; the headline form leaves that check to its caller.
 */
#include "shared/history/HistoryLine.h"

#include "shared/core/Clock.h"
#include "shared/core/JsonDecode.h"
#include "shared/text/IcuSupport.h"

#include <cmath>
#include <limits>

namespace sorvik {
namespace {

constexpr std::int64_t kThreshold = 100'000'000;
constexpr double kTimeWindow = 86'400; // under a day the weekday would be today's, or yesterday's for an hour ago
constexpr double kWeekdayWindow = 518'400; // six days: a weekday name is still unambiguous
constexpr char kMinus[] = "\u2212";

// The parts every change text is made of.
struct ChangeParts
{
    std::int64_t difference = 0;
    std::uint64_t magnitude = 0;
    std::string phrase;
    std::string byteText;
    std::string sign;
    std::optional<long long> percent; // shown only when 1 or more
};

std::string timePhrase(bool exact, std::optional<std::uint64_t> sinceUnixMs, ChangePeriod period, SystemTime now,
                       const FormatContext &context)
{
    // The period's fixed phrase is used for an exact change, while an inexact one names the moment
    // it was measured from. Without a start time the fixed phrase is all there is.
    if (exact || !sinceUnixMs)
        return std::string(changeperiod::phrase(period));
    const SystemTime since = json::dateFromUnixMs(static_cast<double>(*sinceUnixMs));
    const double age = secondsBetween(since, now);
    // An age of 259,200 seconds, three days, gives the weekday; 864,000 seconds, ten days, gives
    // day and month.
    const char *skeleton = age < kTimeWindow ? "jmm" : age < kWeekdayWindow ? "EEE" : "dMMM";
    return "since " + icu_support::skeletonDate(since, skeleton, context);
}

ChangeParts changeParts(std::uint64_t usedNow, std::uint64_t usedThen, bool exact,
                        std::optional<std::uint64_t> sinceUnixMs, ChangePeriod period, SystemTime now,
                        const FormatContext &context)
{
    // Clamping both amounts to the signed maximum keeps the subtraction in range and the
    // difference above the lowest int64 value, so negating it for the magnitude cannot overflow.
    constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    ChangeParts parts;
    parts.difference =
        static_cast<std::int64_t>(std::min(usedNow, kMost)) - static_cast<std::int64_t>(std::min(usedThen, kMost));
    parts.magnitude = parts.difference < 0 ? static_cast<std::uint64_t>(-parts.difference)
                                           : static_cast<std::uint64_t>(parts.difference);
    parts.phrase = timePhrase(exact, sinceUnixMs, period, now, context);
    parts.byteText = icu_support::byteCount(parts.magnitude, context);
    parts.sign = parts.difference > 0 ? "+" : parts.difference < 0 ? kMinus : "";
    // The division needs a non-zero start. From 50 GB to 53 GB is 6 percent; 0.4 percent rounds to
    // 0 and leaves the field empty. The value comes from the magnitude, so callers add the sign.
    if (exact && usedThen > 0) {
        const long long percent =
            std::llround(static_cast<double>(parts.magnitude) / static_cast<double>(usedThen) * 100.0);
        if (percent >= 1)
            parts.percent = percent;
    }
    return parts;
}

// The change's main category: the first one, when it grew by at least half of the whole change.
const UsageHistory::CategoryChange *mainCategory(const UsageHistory::Change &change)
{
    if (!change.changeBytes || !change.categories || change.categories->empty())
        return nullptr;
    // Nothing here sorts the list, so its order decides which category is considered. The
    // yardstick is the stored change, not the difference shown in the line, which may rest on
    // another usedNow. A stored change of 5 GB needs 2.5 GB in the first entry.
    const auto &first = change.categories->front();
    return first.changeBytes > 0 && first.changeBytes >= *change.changeBytes / 2 ? &first : nullptr;
}

} // namespace

bool HistoryLine::isCurrent(const UsageHistory &history, ChangePeriod period, SystemTime now)
{
    return secondsBetween(history.writtenAt, now) <= changeperiod::tolerance(period);
}

ChangeHeadline HistoryLine::headline(std::uint64_t usedNow, std::uint64_t usedThen, bool exact,
                                     std::optional<std::uint64_t> sinceUnixMs, ChangePeriod period, SystemTime now,
                                     const FormatContext &context)
{
    const ChangeParts parts = changeParts(usedNow, usedThen, exact, sinceUnixMs, period, now, context);
    if (parts.magnitude < static_cast<std::uint64_t>(kThreshold))
        return { ChangeHeadline::Direction::none, "No change", parts.phrase, "No change " + parts.phrase };

    const bool grew = parts.difference > 0;
    ChangeHeadline result;
    result.direction = grew ? ChangeHeadline::Direction::grew : ChangeHeadline::Direction::shrank;
    result.amount = parts.sign + parts.byteText;
    // The spoken text replaces signs by words: where the detail starts with +6%, this one says Up,
    // the amount and 6 percent.
    const std::string words = std::string(grew ? "Up " : "Down ") + parts.byteText + ", ";
    if (parts.percent) {
        const std::string percent = std::to_string(*parts.percent);
        result.detail = parts.sign + percent + "% " + parts.phrase;
        result.spoken = words + percent + " percent, " + parts.phrase;
    } else {
        result.detail = parts.phrase;
        result.spoken = words + parts.phrase;
    }
    return result;
}

std::optional<std::string> HistoryLine::text(const UsageHistory *history, std::optional<ChangePeriod> period,
                                             std::optional<std::uint64_t> usedNow, bool includeGrower, SystemTime now,
                                             const FormatContext &context)
{
    if (!history || !period || !isCurrent(*history, *period, now))
        return std::nullopt;
    const UsageHistory::Change *change = history->change(*period);
    if (!change || !change->usedBytesThen)
        return std::nullopt;

    // An amount passed by the caller takes precedence over the one saved with the history.
    const ChangeParts parts = changeParts(usedNow.value_or(history->volume.usedBytes), *change->usedBytesThen,
                                          change->exact, change->sinceUnixMs, *period, now, context);
    if (parts.magnitude < static_cast<std::uint64_t>(kThreshold))
        return "No change " + parts.phrase;

    std::string line = parts.sign + parts.byteText;
    if (parts.percent)
        line += " (" + parts.sign + std::to_string(*parts.percent) + "%)";
    line += " " + parts.phrase;
    if (includeGrower && parts.difference > 0) {
        if (const auto *category = mainCategory(*change))
            line += ", mostly " + category->label;
    }
    return line;
}

} // namespace sorvik
