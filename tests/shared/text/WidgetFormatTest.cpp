/*
 * Checks the short texts for used share, sizes, transfer rates and ages. Values at rounding and
 * unit limits show where these rules part from those of Format, above all in compactBytes and in
 * times that lie ahead.
 */
#include "shared/files/WidgetFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace sorvik;
using namespace std::chrono;

namespace {

const FormatContext kEnglish { "en_US", "Europe/Berlin", std::nullopt };
const FormatContext kGerman { "de_DE", "Europe/Berlin", std::nullopt };

TEST(WidgetFormatTest, UsedShare)
{
    struct Case
    {
        std::uint64_t used, total;
        const char *text;
    };
    // Both ends are guarded: 4 of 1000 reads "<1%" and not "0%", and 995 of 1000 stays at "99%".
    const Case cases[] = { { 0, 0, "0%" },         { 0, 100, "0%" },     { 1, 1000, "<1%" },   { 4, 1000, "<1%" },
                           { 5, 1000, "1%" },      { 994, 1000, "99%" }, { 995, 1000, "99%" }, { 1000, 1000, "100%" },
                           { 1200, 1000, "100%" }, { 125, 1000, "13%" } };
    for (const auto &c : cases)
        EXPECT_EQ(WidgetFormat::usedShare(c.used, c.total), c.text) << c.used << " of " << c.total;
}

TEST(WidgetFormatTest, BytesAndRates)
{
    EXPECT_EQ(WidgetFormat::bytes(0, kEnglish), "0 bytes");
    EXPECT_EQ(WidgetFormat::bytes(1'234'567'890, kGerman), "1,23 GB");
    EXPECT_EQ(WidgetFormat::bytes(std::numeric_limits<std::uint64_t>::max(), kEnglish), "9.22 EB");

    // Negative, infinite and undefined rates read as zero. KB is the smallest unit, so 499 rounds
    // down to 0 and 500 up to 1.
    const std::pair<double, const char *> rates[] = {
        { -5, "0 KB/s" },           { std::numeric_limits<double>::infinity(), "0 KB/s" },
        { std::nan(""), "0 KB/s" }, { 499, "0 KB/s" }, // never bytes
        { 500, "1 KB/s" },          { 1'234'567, "1.2 MB/s" },
        { 1e30, "9,000,000 TB/s" }, // clamped, and never petabytes
    };
    for (const auto &[rate, text] : rates)
        EXPECT_EQ(WidgetFormat::rate(rate, kEnglish), text) << rate;
    EXPECT_EQ(WidgetFormat::rate(1'234'567, kGerman), "1,2 MB/s");
}

TEST(WidgetFormatTest, CompactBytes)
{
    struct Case
    {
        std::uint64_t bytes;
        const char *english;
        const char *german;
    };
    // The fraction digit goes once the rounded value reaches 100: 99.95 MB gives "100 MB". The
    // largest count is neither capped nor grouped.
    const Case cases[] = {
        { 0, "0 KB", "0 KB" },
        { 999'499, "999 KB", "999 KB" },
        { 999'500, "1 MB", "1 MB" },
        { 99'940'000, "99.9 MB", "99,9 MB" },
        { 99'950'000, "100 MB", "100 MB" },
        { 2'500'000'000, "2.5 GB", "2,5 GB" },
        { 1'250'000, "1.2 MB", "1,2 MB" }, // halves to even
        { std::numeric_limits<std::uint64_t>::max(), "18447 PB", "18447 PB" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WidgetFormat::compactBytes(c.bytes, kEnglish), c.english) << c.bytes;
        EXPECT_EQ(WidgetFormat::compactBytes(c.bytes, kGerman), c.german) << c.bytes;
    }
}

TEST(WidgetFormatTest, ScannedAndAgo)
{
    const SystemTime now { seconds(1'797'431'400) };
    EXPECT_EQ(WidgetFormat::scanned(now - hours(3), now, kEnglish), "Scanned 3 hours ago");
    EXPECT_EQ(WidgetFormat::ago(now - minutes(5), now, kEnglish), "5 minutes ago");
    EXPECT_EQ(WidgetFormat::ago(now - minutes(5), now, kGerman), "vor 5 Minuten");
    // A time ahead of now is spelled out, and now is passed in because kEnglish has none set.
    EXPECT_EQ(WidgetFormat::ago(now + hours(2), now, kEnglish), "in 2 hours");
}

} // namespace
