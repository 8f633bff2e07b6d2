/*
 * Pins the exact texts shown for sizes, counts, percentages, durations, dates and folders. Most
 * tests run a table of inputs through one formatter, often in an English and a German context,
 * where separators and date order change but unit names and count nouns stay English. Similar
 * formatters differ on purpose in rounding: bytes moves to the next unit after rounding,
 * decimalBytes picks its unit first, and percent has one rule for a fraction and another for a
 * part of a total. Tests of dates set the current time themselves, so results do not depend on the
 * clock.
 */
#include "shared/text/Format.h"

#include "shared/text/CountText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace sorvik;
using namespace std::chrono;

namespace {

// The time is left unset here; tests that need one copy the context and set now on the copy.
const FormatContext kEnglish { "en_US", "Europe/Berlin", std::nullopt };
const FormatContext kGerman { "de_DE", "Europe/Berlin", std::nullopt };
// What ICU makes of LANG=C or POSIX.
const FormatContext kPosix { "en_US_POSIX", "Europe/Berlin", std::nullopt };
// ICU puts a narrow no-break space between the time and its AM/PM mark.
const std::string kNarrowSpace = "\u202F";

// Shared by the two size tests, whose tables give different texts for the same count: 1500 is "2
// KB" in one and "1.5 KB" in the other.
struct BytesCase
{
    std::uint64_t bytes;
    const char *english;
    const char *german;
};

TEST(FormatTest, BytesFollowTheDecimalRuleWithLocaleSeparators)
{
    // KB has no fraction digits, MB up to one, and GB and larger units up to two. The carry is
    // decided after rounding: 999,995,000,000 is 999.995 GB, which rounds to 1000.00 and so reads
    // "1 TB". The value 1,005,000,000 is an exact half at two digits and has to round up to 1.01.
    const BytesCase cases[] = {
        { 0, "0 bytes", "0 bytes" },
        { 1, "1 byte", "1 byte" },
        { 999, "999 bytes", "999 bytes" },
        { 1000, "1 KB", "1 KB" },
        { 1499, "1 KB", "1 KB" },
        { 1500, "2 KB", "2 KB" }, // halves round up
        { 999'499, "999 KB", "999 KB" },
        { 999'500, "1 MB", "1 MB" },
        { 999'999, "1 MB", "1 MB" }, // 1000 KB after rounding reads as the next unit
        { 1'250'000, "1.3 MB", "1,3 MB" },
        { 12'000'000, "12 MB", "12 MB" }, // trailing zeros dropped
        { 1'234'567'890, "1.23 GB", "1,23 GB" },
        { 1'005'000'000, "1.01 GB", "1,01 GB" },
        { 1'100'000'000, "1.1 GB", "1,1 GB" },
        { 999'995'000'000, "1 TB", "1 TB" },
        { 5'000'000'000'000, "5 TB", "5 TB" },
        { 2'500'000'000'000'000, "2.5 PB", "2,5 PB" },
        { 8'044'999'999'999'999, "8.04 PB", "8,04 PB" }, // just short of a half, beyond a double's digits
        { 5'000'000'000'000'000'000u, "5 EB", "5 EB" },
        { std::numeric_limits<std::uint64_t>::max(), "9.22 EB", "9,22 EB" }, // capped at the signed maximum
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Format::bytes(c.bytes, kEnglish), c.english) << c.bytes;
        EXPECT_EQ(Format::bytes(c.bytes, kGerman), c.german) << c.bytes;
    }
}

TEST(FormatTest, DecimalBytesDecideTheUnitBeforeRounding)
{
    // The unit comes from the unrounded count, so 999,999,999 stays in MB and rounds to "1,000
    // MB", where bytes would move on to GB. From 10 upwards the fraction is dropped: 12,345,678
    // gives "12 MB".
    const BytesCase cases[] = {
        { 0, "0 bytes", "0 bytes" },
        { 1, "1 byte", "1 byte" },
        { 999, "999 bytes", "999 bytes" },
        { 1000, "1 KB", "1 KB" },
        { 1500, "1.5 KB", "1,5 KB" },
        { 9'940, "9.9 KB", "9,9 KB" },
        { 10'000, "10 KB", "10 KB" },
        { 12'345'678, "12 MB", "12 MB" },
        { 999'999'999, "1,000 MB", "1.000 MB" },
        { 5'000'000'000'000'000'000ull, "5,000 PB", "5.000 PB" }, // 5,000,000 TB: PB is the last unit
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Format::decimalBytes(c.bytes, kEnglish), c.english) << c.bytes;
        EXPECT_EQ(Format::decimalBytes(c.bytes, kGerman), c.german) << c.bytes;
    }
    // Below 10 there is at most one fraction digit.
    const std::string nearTen = Format::decimalBytes(9'950, kEnglish);
    // 9.95 lies halfway between two results and has no exact binary form, so either rounding is
    // accepted.
    EXPECT_TRUE(nearTen == "10 KB" || nearTen == "9.9 KB") << nearTen;
}

TEST(FormatTest, CountsPluraliseWithZeroAsPlural)
{
    EXPECT_EQ(Format::number(1'234'567, kEnglish), "1,234,567");
    EXPECT_EQ(Format::number(1'234'567, kGerman), "1.234.567");
    // Counts use the full unsigned range, while bytes stops at the signed maximum.
    EXPECT_EQ(Format::number(std::numeric_limits<std::uint64_t>::max(), kEnglish), "18,446,744,073,709,551,615");
    // Without a chosen language the counts are grouped as in English, not written as one long run.
    EXPECT_EQ(Format::number(5'404'465, kPosix), "5,404,465");
    EXPECT_EQ(Format::files(1'843'297, kPosix), "1,843,297 files");
    EXPECT_EQ(Format::bytes(1'250'000, kPosix), "1.3 MB");

    using Counter = std::string (*)(std::uint64_t, const FormatContext &);
    // Holds a pointer to the formatter, so five functions with the same signature share one set of
    // checks.
    struct CountCase
    {
        Counter format;
        const char *one;
        const char *zero;
        const char *many;
    };
    const CountCase cases[] = {
        { &Format::items, "1 item", "0 items", "1,200 items" },
        { &Format::files, "1 file", "0 files", "1,200 files" },
        { &Format::folders, "1 folder", "0 folders", "1,200 folders" },
        { &Format::copies, "1 copy", "0 copies", "1,200 copies" },
        { &Format::sets, "1 set", "0 sets", "1,200 sets" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.format(1, kEnglish), c.one);
        EXPECT_EQ(c.format(0, kEnglish), c.zero);
        EXPECT_EQ(c.format(1200, kEnglish), c.many);
    }
    EXPECT_EQ(Format::files(1200, kGerman), "1.200 files");

    // Any noun, by English plural rules; the digits are the locale's.
    const struct
    {
        // The count is passed with both noun forms supplied by the caller, so the German column
        // differs in its digit grouping alone.
        std::uint64_t count;
        const char *english;
        const char *german;
    } nouns[] = {
        { 0, "0 folders", "0 folders" },
        { 1, "1 folder", "1 folder" },
        { 2, "2 folders", "2 folders" },
        { 1843, "1,843 folders", "1.843 folders" },
        { std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615 folders",
          "18.446.744.073.709.551.615 folders" },
    };
    for (const auto &c : nouns) {
        EXPECT_EQ(CountText::of(c.count, "folder", "folders", kEnglish), c.english);
        EXPECT_EQ(CountText::of(c.count, "folder", "folders", kGerman), c.german);
    }
    EXPECT_EQ(CountText::noun(1, "other", "others"), "other");
    // Only exactly 1 is singular; 21 must not be judged by its last digit.
    EXPECT_EQ(CountText::noun(21, "other", "others"), "others");

    // A type local to this test, which shows that filesSeen accepts a caller's own report type as
    // long as it has metrics.filesSeen.
    struct Report
    {
        struct
        {
            std::uint64_t filesSeen;
        } metrics;
    };
    EXPECT_EQ(Format::filesSeen(Report { { 1 } }, kEnglish), "1 file");
    EXPECT_EQ(Format::filesSeen(Report { { 25'000 } }, kGerman), "25.000 files");
}

TEST(FormatTest, PercentOfAFraction)
{
    // A share above zero that would round to 0 reads "<1%": 0.004 is 0.4 percent. From 0.005 it
    // rounds to "1%". This form has no upper limit, so 1.234 gives "123%", and 0.995 may already
    // read "100%".
    const std::pair<double, const char *> cases[] = {
        { 0.004, "<1%" }, { 0.0, "0%" },     { 0.005, "1%" },  { 0.995, "100%" },
        { 0.5, "50%" },   { 1.234, "123%" }, { 0.125, "13%" }, // halves away from zero
    };
    for (const auto &[fraction, text] : cases)
        EXPECT_EQ(Format::percent(fraction), text) << fraction;
}

TEST(FormatTest, PercentOfATotalNeverReadsFullEarlyNorEmptyForAShare)
{
    struct Case
    {
        std::uint64_t part, total;
        const char *text;
    };
    // "100%" is kept for a part that reaches the total: 995 of 1000 is 99.5 percent but reads
    // "99%". A part above the total is held at "100%", and a total of zero gives "0%" whatever the
    // part is.
    const Case cases[] = {
        { 995, 1000, "99%" },
        { 1000, 1000, "100%" },
        { 1200, 1000, "100%" },
        { 3, 1000, "<1%" },
        { 0, 1000, "0%" },
        { 5, 0, "0%" },
        { 0, 0, "0%" },
        { 500, 1000, "50%" },
        { 994, 1000, "99%" },
        // The division rounds to exactly 1 although the part is short of the total.
        { std::numeric_limits<std::uint64_t>::max() - 1, std::numeric_limits<std::uint64_t>::max(), "99%" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Format::percent(c.part, c.total), c.text) << c.part << " of " << c.total;
}

TEST(FormatTest, ClockAndDuration)
{
    // Fractions of a second are cut off, not rounded, so 3599.9 stays below the hour. Hours are
    // not folded into days: 100,000 seconds are 27 hours, 46 minutes and 40 seconds. Negative
    // input reads as zero.
    const std::pair<double, const char *> clocks[] = {
        { 247, "4:07" }, { 100'000, "27:46:40" }, { 3599.9, "59:59" }, { 3600, "1:00:00" },
        { -5, "0:00" },  { 0.7, "0:00" },         { 59.99, "0:59" },
    };
    for (const auto &[seconds, text] : clocks)
        EXPECT_EQ(Format::clock(seconds), text) << seconds;

    // Below 60,000 ms the text is seconds with one digit, and from there on it is a clock. The
    // choice is made before rounding, so 59,999 gives "60.0 s" and not "1:00".
    const std::pair<std::uint64_t, const char *> durations[] = {
        { 12'345, "12.3 s" }, { 60'000, "1:00" }, { 59'999, "60.0 s" }, { 0, "0.0 s" }, { 3'600'000, "1:00:00" },
    };
    for (const auto &[ms, text] : durations)
        EXPECT_EQ(Format::duration(ms), text) << ms;
}

TEST(FormatTest, DatesFollowTheLocaleAndZone)
{
    // 2026-12-16 14:30 UTC, 15:30 in Berlin.
    const SystemTime now { seconds(1'797'431'400) };
    FormatContext english = kEnglish;
    english.now = now;
    FormatContext german = kGerman;
    german.now = now;

    // The same calendar day as now shows the time alone; two days earlier the date is added.
    EXPECT_EQ(Format::time(now - hours(1), english), "2:30" + kNarrowSpace + "PM");
    EXPECT_EQ(Format::time(now - hours(48), english), "Dec 14, 2026, 3:30" + kNarrowSpace + "PM");
    EXPECT_EQ(Format::time(now - hours(1), german), "14:30");
    EXPECT_EQ(Format::time(now - hours(48), german), "14.12.2026, 15:30");
    EXPECT_EQ(Format::date(now - hours(1), english), "Dec 16, 2026") << "a date alone, also today";
    EXPECT_EQ(Format::date(now - hours(48), german), "14.12.2026");

    // Only today carries a time; yesterday is a bare word and older days use the short date. The
    // words stay English in the German context.
    EXPECT_EQ(Format::day(now - hours(1), now, english), "Today, 2:30" + kNarrowSpace + "PM");
    EXPECT_EQ(Format::day(now - hours(24), now, english), "Yesterday");
    EXPECT_EQ(Format::day(now - hours(72), now, english), "12/13/26");
    EXPECT_EQ(Format::day(now - hours(1), now, german), "Today, 14:30");
    EXPECT_EQ(Format::day(now - hours(72), now, german), "13.12.26");

    // 00:30 in Berlin is still the 16th there, though the 15th in UTC.
    const SystemTime earlyMorning { seconds(1'797'377'400) };
    EXPECT_EQ(Format::day(earlyMorning, now, german), "Today, 00:30");
    FormatContext utc = german;
    // The instants stay the same and only the zone changes: 23:30 on the 15th against 14:30 on the
    // 16th is a day apart in UTC.
    utc.timeZone = "UTC";
    EXPECT_EQ(Format::day(earlyMorning, now, utc), "Yesterday");
}

TEST(FormatTest, RelativeAndAgoTexts)
{
    const SystemTime now { seconds(1'797'431'400) };
    FormatContext english = kEnglish;
    english.now = now;
    FormatContext german = kGerman;
    german.now = now;

    struct Case
    {
        // Subtracted from now, so a negative value lies in the future.
        seconds before;
        const char *relative;
        const char *ago;
    };
    // Whole units are counted and the rest is dropped: 5400 seconds are an hour and a half but
    // read as 1 hour, and 9 days as 1 week. Below a minute relative still counts seconds, while
    // ago says "Just now".
    const Case cases[] = {
        { seconds(-30), "just now", "Just now" }, // in the future
        { seconds(59), "59 sec. ago", "Just now" },   { seconds(60), "1 min. ago", "1 minute ago" },
        { seconds(5400), "1 hr. ago", "1 hour ago" }, { hours(72), "3 days ago", "3 days ago" },
        { hours(24 * 9), "1 wk. ago", "1 week ago" }, { hours(24 * 400), "1 yr. ago", "1 year ago" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Format::relative(now - c.before, english), c.relative) << c.before.count();
        EXPECT_EQ(Format::ago(now - c.before, english), c.ago) << c.before.count();
    }
    // No time at all means that it has not happened yet, which is distinct from a very old time.
    EXPECT_EQ(Format::ago(std::nullopt, english), "Never");
    EXPECT_EQ(Format::relative(now - minutes(5), german), "vor 5 Min.");
    EXPECT_EQ(Format::ago(now - minutes(5), german), "vor 5 Minuten");
}

TEST(FormatTest, LocationWritesHomeAsTilde)
{
    struct Case
    {
        const char *path;
        const char *home;
        const char *text;
    };
    // The result is the folder that holds the item, so a file directly in the home folder gives
    // "~". Dot segments are resolved first, and a trailing slash on either argument makes no
    // difference. The home prefix must end at a path separator, which keeps /home/anatoly apart
    // from /home/ana.
    const Case cases[] = {
        { "/home/ana/notes.txt", "/home/ana", "~" },
        { "/home/ana/Projects/app.zip", "/home/ana", "~/Projects" },
        { "/home/ana/Projects/app.zip", "/home/ana/", "~/Projects" },
        { "/home/ana/./Projects/../Music/song.ogg", "/home/ana", "~/Music" },
        { "/home/anatoly/file", "/home/ana", "/home/anatoly" },
        { "/var/log/syslog", "/home/ana", "/var/log" },
        { "/home/ana/Projects/", "/home/ana", "~" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Format::location(c.path, c.home), c.text) << c.path << " in " << c.home;
}

} // namespace
