/*
 * Covers the large-items answer from decoding to display, and the filters that ask for it. The
 * decoding tests start from one fixture and change or remove a single field by JSON pointer, which
 * shows what each field tolerates. The filter tests then go the other way, turning a LargeFilters
 * value into command arguments and into the message for an empty list. Ages link the two halves:
 * they arrive as day counts and leave as day counts or as words.
 */
#include "SorvikKit/records/LargeItems.h"

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/SorvikKit/EnglishFormat.h"

#include <gtest/gtest.h>

using namespace sorvik;

using sorvik::test::engineResults;
using sorvik::test::kEnglish;
using sorvik::test::with;
using sorvik::test::without;

using Age = LargeFilters::Age;
using Args = std::vector<std::string>;

TEST(LargeItems, DecodesTheLargeAnswer)
{
    const auto l = json::decode<LargeItems>(engineResults("large.json"));
    ASSERT_EQ(l.items.size(), 3u);
    EXPECT_EQ(l.total.count, 14u);
    // The fixture counts 14 items in total but lists 3, so 11 were left out.
    EXPECT_EQ(l.truncated, 11u);
    EXPECT_EQ(l.filters, (LargeFilters { false, 100'000'000, Age::oneYear, Age::anyTime }));
    EXPECT_EQ(l.places.size(), 2u);
    EXPECT_EQ(l.folderOpenedDates, FolderOpenedDates::unavailable);

    const auto &video = l.items[0];
    EXPECT_EQ(video.kind, LargeItem::Kind::file);
    // The time is rounded to whole milliseconds so that the comparison doesn't depend on how
    // finely the clock's time points tick. The trailing 500 shows that the half second survives
    // decoding.
    EXPECT_EQ(std::chrono::round<std::chrono::milliseconds>(video.modified->time_since_epoch()),
              std::chrono::milliseconds(1'700'000'000'500));
    EXPECT_FALSE(video.rule);
    EXPECT_EQ(l.items[1].rule->safety, Safety::review);
    EXPECT_FALSE(l.items[1].opened);
    EXPECT_EQ(l.items[2].rule->tool, "pip");
    EXPECT_FALSE(l.items[2].selectable);
}

TEST(LargeItems, DecodingFailuresAndFallbacks)
{
    const auto base = engineResults("large.json");
    auto filtersOf = [&](const json::Json &input) {
        return json::decode<LargeItems>(input).filters;
    };
    // A day count that matches no age falls back to any time instead of failing. 180 is such a
    // count, because six months is stored as exactly 182.
    EXPECT_EQ(filtersOf(with(base, "/filters/not_opened_days", 180)).notOpened, Age::anyTime);
    EXPECT_EQ(filtersOf(with(base, "/filters/not_opened_days", 182)).notOpened, Age::sixMonths);
    EXPECT_EQ(filtersOf(with(base, "/filters/not_modified_days", 0)).notModified, Age::anyTime);
    EXPECT_EQ(filtersOf(with(base, "/filters/not_modified_days", 730)).notModified, Age::twoYears);
    EXPECT_EQ(json::decode<LargeItems>(with(base, "/folder_opened_dates", "spotlight")).folderOpenedDates,
              FolderOpenedDates::spotlight);
    // An unknown string reads as unavailable, while a missing key leaves the field empty. A value
    // that isn't a string, such as the 1 in the failing list below, is an error.
    EXPECT_EQ(json::decode<LargeItems>(with(base, "/folder_opened_dates", "atime")).folderOpenedDates,
              FolderOpenedDates::unavailable);
    EXPECT_FALSE(json::decode<LargeItems>(without(base, "/folder_opened_dates")).folderOpenedDates);
    // Times before 1970 are valid: -1000 ms is one second before the epoch. Byte counts differ,
    // and a negative one is refused below.
    EXPECT_EQ(json::decode<LargeItems>(with(base, "/items/0/modified_unix_ms", -1000)).items[0].modified,
              json::SystemTime(std::chrono::seconds(-1)));

    // Each input breaks one field of an answer that otherwise decodes. Unlike the filter ages, an
    // unknown item kind or safety has no fallback, and safety names are case-sensitive.
    const json::Json failing[] = {
        with(base, "/items/0/kind", "symlink"),
        with(base, "/items/1/rule/safety", "Safe"),
        without(base, "/items/0/selectable"),
        with(base, "/items/0/allocated_bytes", -5),
        without(base, "/truncated"),
        with(base, "/truncated", true),
        without(base, "/places"),
        without(base, "/filters/min_size_bytes"),
        with(base, "/folder_opened_dates", 1),
    };
    for (const auto &input : failing)
        EXPECT_THROW(json::decode<LargeItems>(input), json::DecodeError) << input.dump();
}

TEST(LargeFilters, Arguments)
{
    struct Case
    {
        LargeFilters filters;
        std::int64_t limit;
        Args args;
    };
    // The order of the arguments is fixed. The --folders flag appears only when folders are asked
    // for, and an age of any time drops its flag altogether. The minimum size and the limit are
    // written even when they are 0.
    const Case cases[] = {
        { LargeFilters::defaults(), 1000, { "large", "--min-size", "100000000", "--limit", "1000" } },
        { { true, 0, Age::oneYear, Age::twoYears },
          5,
          { "large", "--folders", "--min-size", "0", "--not-opened", "365", "--not-modified", "730", "--limit", "5" } },
        { { false, 50'000'000, Age::anyTime, Age::sixMonths },
          1000,
          { "large", "--min-size", "50000000", "--not-modified", "182", "--limit", "1000" } },
        { { false, 1, Age::oneMonth, Age::anyTime },
          0,
          { "large", "--min-size", "1", "--not-opened", "30", "--limit", "0" } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.filters.arguments(c.limit), c.args);
}

TEST(LargeFilters, EmptyMessage)
{
    struct Case
    {
        LargeFilters filters;
        const char *message;
    };
    // A minimum size of 0 is left out of the sentence, and so is an age of any time. When both
    // ages are set they are joined with "and", opened before modified. Sizes are decimal, so
    // 100,000,000 bytes reads as 100 MB.
    const Case cases[] = {
        { LargeFilters::defaults(), "No files over 100 MB." },
        { { true, 0, Age::oneYear, Age::anyTime }, "No folders opened over a year ago." },
        { { false, 1'000'000'000, Age::threeMonths, Age::twoYears },
          "No files over 1 GB opened over 3 months ago and modified over 2 years ago." },
        { { false, 0, Age::anyTime, Age::sixMonths }, "No files modified over 6 months ago." },
        { { false, 0, Age::anyTime, Age::anyTime }, "No files." },
        { { true, 5'000'000'000, Age::oneMonth, Age::anyTime }, "No folders over 5 GB opened over a month ago." },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.filters.emptyMessage(kEnglish), c.message);
}

TEST(LargeFilters, AgesAndChoices)
{
    // Titles are gathered in the order of kAllAges, so this fixes both the wording and the order
    // of the choices.
    std::vector<std::string_view> titles;
    for (Age age : LargeFilters::kAllAges)
        titles.push_back(LargeFilters::title(age));
    EXPECT_EQ(titles,
              (std::vector<std::string_view> { "Any time", "Over 1 month ago", "Over 3 months ago", "Over 6 months ago",
                                               "Over 1 year ago", "Over 2 years ago" }));
    EXPECT_EQ(LargeFilters::ageFromDays(182), Age::sixMonths);
    // The lookup itself gives nothing for an unknown count; the fallback to any time belongs to
    // decoding.
    EXPECT_FALSE(LargeFilters::ageFromDays(180));
    EXPECT_EQ(LargeFilters::ageFromDays(0), Age::anyTime);
    // Any time is read from 0 but has no day count of its own, so the conversion doesn't lead back
    // to 0.
    EXPECT_FALSE(LargeFilters::days(Age::anyTime));
    EXPECT_FALSE(LargeFilters::period(Age::anyTime));
    EXPECT_EQ(LargeFilters::sizeChoices(),
              (std::vector<std::uint64_t> { 50'000'000, 100'000'000, 500'000'000, 1'000'000'000, 5'000'000'000 }));
}
