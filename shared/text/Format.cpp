/*
 * Turns counts, shares, times and paths into short display texts. Counts with nouns go through
 * CountText, and dates through formatDate with the context's locale and zone, whereas percentages,
 * clock times and durations are built without a context. The time and day texts first ask sameDay
 * whether the date can be left out or replaced by a word.
 */
#include "shared/text/Format.h"

#include "shared/text/CountText.h"
#include "shared/text/IcuSupport.h"
#include "shared/text/VisibleText.h"

#include <unicode/datefmt.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace sorvik {
namespace {

using namespace icu_support;

std::string wholePercent(double fraction)
{
    // llround takes halves away from zero, so 0.125 gives 13%. Nothing is capped here: 1.2 gives
    // 120%.
    return std::to_string(std::llround(fraction * 100)) + "%";
}

bool sameDay(const icu::Calendar &prototype, UDate a, UDate b)
{
    UErrorCode status = U_ZERO_ERROR;
    // Works on clones, so the caller's calendar keeps its own time; day() relies on that when it
    // passes the calendar it has moved.
    std::unique_ptr<icu::Calendar> first(prototype.clone());
    std::unique_ptr<icu::Calendar> second(prototype.clone());
    first->setTime(a, status);
    second->setTime(b, status);
    // The day of the year alone would match across years, and the year alone across eras, so all
    // three must agree.
    return U_SUCCESS(status) && first->get(UCAL_ERA, status) == second->get(UCAL_ERA, status) &&
        first->get(UCAL_YEAR, status) == second->get(UCAL_YEAR, status) &&
        first->get(UCAL_DAY_OF_YEAR, status) == second->get(UCAL_DAY_OF_YEAR, status);
}

std::string formatDate(SystemTime date, icu::DateFormat::EStyle dateStyle, icu::DateFormat::EStyle timeStyle,
                       const FormatContext &context)
{
    std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, locale(context)));
    if (!formatter)
        return {};
    // The formatter takes ownership of the zone, hence release().
    formatter->adoptTimeZone(timeZone(context).release());
    icu::UnicodeString text;
    formatter->format(toUDate(date), text);
    return toUtf8(text);
}

// Lexically standardised absolute path without a trailing slash ("/" stays "/").
std::string standardized(std::string_view path)
{
    // Purely textual, without touching the disk: "/a/b/../c/" becomes "/a/c/" and then "/a/c".
    // Symbolic links are not resolved.
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

} // namespace

std::string Format::number(std::uint64_t count, const FormatContext &context)
{
    return integer(count, context);
}

std::string Format::bytes(std::uint64_t count, const FormatContext &context)
{
    return byteCount(count, context);
}

std::string Format::decimalBytes(std::uint64_t count, const FormatContext &context)
{
    if (count < 1000)
        return CountText::of(count, "byte", "bytes", context);
    static constexpr std::array<const char *, 5> kUnits { "KB", "MB", "GB", "TB", "PB" };
    std::size_t unit = 0;
    double value = static_cast<double>(count) / 1000.0;
    // The unit is settled on the unrounded value: 1,500,000 bytes goes from 1500 KB to 1.5 MB,
    // while 999,999 bytes is 999.999 and stays in KB. The second condition stops at PB, where the
    // value may pass 1000; the largest 64-bit count is about 18,447 PB.
    while (value >= 1000.0 && unit + 1 < kUnits.size()) {
        value /= 1000.0;
        ++unit;
    }
    return decimal(value, context, value < 10.0 ? 1 : 0) + " " + kUnits[unit];
}

std::string Format::items(std::uint64_t count, const FormatContext &context)
{
    return CountText::of(count, "item", "items", context);
}

std::string Format::files(std::uint64_t count, const FormatContext &context)
{
    return CountText::of(count, "file", "files", context);
}

std::string Format::folders(std::uint64_t count, const FormatContext &context)
{
    return CountText::of(count, "folder", "folders", context);
}

std::string Format::copies(std::uint64_t count, const FormatContext &context)
{
    return CountText::of(count, "copy", "copies", context);
}

std::string Format::sets(std::uint64_t count, const FormatContext &context)
{
    return CountText::of(count, "set", "sets", context);
}

std::string Format::percent(double fraction)
{
    // Such a share would round to 0%. From 0.005 on it rounds to at least 1%, and an exact zero
    // still reads 0%.
    if (fraction > 0 && fraction < 0.005)
        return "<1%";
    return wholePercent(fraction);
}

std::string Format::percent(std::uint64_t part, std::uint64_t total)
{
    // An empty total would divide by zero.
    if (total == 0)
        return "0%";
    const double fraction = static_cast<double>(part) / static_cast<double>(total);
    if (fraction < 1) {
        // 996 of 1000 is 0.996, which would round to 100% although something is left.
        if (part < total && fraction >= 0.995)
            return "99%";
        if (fraction > 0 && fraction < 0.005)
            return "<1%";
        return wholePercent(fraction);
    }
    // Large counts lose their last digits as doubles, so the quotient can be exactly 1 for a part
    // that is smaller. The integers decide instead: 2^53 of 2^53 + 1 gives 99%.
    return part < total ? "99%" : "100%";
}

std::string Format::clock(double seconds)
{
    // Fractions are cut, not rounded, so 61.9 gives "1:01"; anything below one second, negatives
    // included, gives "0:00".
    const std::int64_t whole = seconds < 1 ? 0 : static_cast<std::int64_t>(seconds);
    char text[48];
    // The hour field appears only from 3600 on: 3599 gives "59:59" and 3661 gives "1:01:01".
    if (whole < 3600)
        std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(whole / 60), static_cast<int>(whole % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02d:%02d", static_cast<long long>(whole / 3600),
                      static_cast<int>(whole / 60 % 60), static_cast<int>(whole % 60));
    return text;
}

std::string Format::duration(std::uint64_t milliseconds)
{
    const double seconds = static_cast<double>(milliseconds) / 1000.0;
    // From a minute on the clock form takes over: 75,000 ms gives "1:15", while 12,340 ms gives
    // "12.3 s".
    if (seconds >= 60)
        return clock(seconds);
    // to_chars ignores the process locale, so a German session still reads "12.3 s" like the rest.
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 1).ptr;
    return std::string(text, end) + " s";
}

std::string Format::time(SystemTime date, const FormatContext &context)
{
    auto calendar = icu_support::calendar(context);
    const bool today = calendar && sameDay(*calendar, toUDate(date), toUDate(context.currentTime()));
    // Today's date is left out and only the time shown. Without a calendar, today is false and the
    // date stays in.
    return formatDate(date, today ? icu::DateFormat::kNone : icu::DateFormat::kMedium, icu::DateFormat::kShort,
                      context);
}

std::string Format::date(SystemTime date, const FormatContext &context)
{
    return formatDate(date, icu::DateFormat::kMedium, icu::DateFormat::kNone, context);
}

std::string Format::dateAndTime(SystemTime date, const FormatContext &context)
{
    return formatDate(date, icu::DateFormat::kMedium, icu::DateFormat::kShort, context);
}

std::string Format::day(SystemTime date, SystemTime now, const FormatContext &context)
{
    auto calendar = icu_support::calendar(context);
    if (!calendar)
        return formatDate(date, icu::DateFormat::kShort, icu::DateFormat::kNone, context);
    // Compares with the now argument, not with the context's present.
    if (sameDay(*calendar, toUDate(date), toUDate(now)))
        return "Today, " + formatDate(date, icu::DateFormat::kNone, icu::DateFormat::kShort, context);

    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(now), status);
    // Steps back one calendar day rather than 24 hours, so the result holds across a
    // daylight-saving change, when a day lasts 23 or 25 hours.
    calendar->add(UCAL_DATE, -1, status);
    if (U_SUCCESS(status) && sameDay(*calendar, toUDate(date), calendar->getTime(status)))
        return "Yesterday";
    return formatDate(date, icu::DateFormat::kShort, icu::DateFormat::kNone, context);
}

std::string Format::relative(SystemTime date, const FormatContext &context)
{
    // A date ahead of the present, as after a clock change, has no age to show.
    if (date > context.currentTime())
        return "just now";
    return relativeDate(date, context.currentTime(), context, true);
}

std::string Format::ago(std::optional<SystemTime> date, const FormatContext &context)
{
    if (!date)
        return "Never";
    const SystemTime now = context.currentTime();
    // The first minute reads as one phrase; from exactly 60 seconds on, relativeDate words the
    // age.
    if (*date > now || now - *date < std::chrono::seconds(60))
        return "Just now";
    return relativeDate(*date, now, context, false);
}

// Shown, not acted on: hidden characters come escaped (VisibleText).
std::string Format::location(std::string_view path, std::string_view home)
{
    const std::string file = standardized(path);
    const auto slash = file.rfind('/');
    // A file directly under the root, or a path without any slash, gets "/" as its folder.
    std::string folder = slash == std::string::npos || slash == 0 ? std::string("/") : file.substr(0, slash);
    const std::string homeFolder = standardized(home);
    if (folder == homeFolder)
        return "~";
    // The slash after the prefix must be there, or "/home/user2" would count as inside
    // "/home/user". With that home, "/home/user/docs/a.txt" gives "~/docs".
    if (folder.size() > homeFolder.size() && folder.compare(0, homeFolder.size(), homeFolder) == 0 &&
        folder[homeFolder.size()] == '/')
        return VisibleText::escaped("~" + folder.substr(homeFolder.size()));
    return VisibleText::escaped(folder);
}

} // namespace sorvik
