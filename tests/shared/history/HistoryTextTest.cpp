/*
 * Pins the wording and the limits of the texts made from a usage history. HistoryLine::headline
 * turns two sizes and a period into an amount, a detail and a spoken sentence; HistoryLine::text
 * first looks up the period's change and checks its age, then gives a single line. UsageTimeline
 * applies the same age rules to a fixed list of periods, and ranks the categories that changed in
 * a week. Expected strings depend on the fixed kNow, on the Berlin zone and on the locale, so
 * moving kNow changes the weekdays and dates in them.
 */
#include "shared/history/HistoryLine.h"
#include "shared/history/UsageTimeline.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono;

namespace {

const SystemTime kNow { seconds(1'797'431'400) }; // Wednesday 2026-12-16 15:30 in Berlin
const FormatContext kEnglish { "en_US", "Europe/Berlin", kNow };
const FormatContext kGerman { "de_DE", "Europe/Berlin", kNow };
// Shrinking amounts use the typographic minus sign U+2212, so an ASCII hyphen in an expected text
// would not match.
const std::string kMinus = "\u2212";
constexpr std::uint64_t kGB = 1'000'000'000;

// A negative age gives a moment after kNow, which is how the future reference date is made.
std::uint64_t msBefore(seconds age)
{
    return static_cast<std::uint64_t>(duration_cast<milliseconds>((kNow - age).time_since_epoch()).count());
}

// changeBytes and categories stay unset here; tests that need them fill them in afterwards.
UsageHistory::Change change(ChangePeriod period, std::uint64_t usedThen, bool exact = true,
                            std::optional<std::uint64_t> since = std::nullopt)
{
    UsageHistory::Change c;
    c.period = period;
    c.usedBytesThen = usedThen;
    c.exact = exact;
    c.sinceUnixMs = since;
    return c;
}

// usedNow is the size the texts fall back on when the caller passes no newer one. A negative age
// makes a history written after kNow.
UsageHistory history(std::vector<UsageHistory::Change> changes, seconds age = seconds(0),
                     std::uint64_t usedNow = 50 * kGB)
{
    UsageHistory h;
    h.writtenAt = kNow - age;
    h.volume.usedBytes = usedNow;
    h.changes = std::move(changes);
    return h;
}

TEST(HistoryLineTest, HeadlineTexts)
{
    using D = ChangeHeadline::Direction;
    struct Case
    {
        std::uint64_t now, then;
        bool exact;
        std::optional<std::uint64_t> since;
        ChangePeriod period;
        ChangeHeadline english;
    };
    // A difference under 100,000,000 bytes reads as no change: that decides the first case and
    // also the one from 20.4 GB, which moved by only 98 MB. From 40.8 GB the 200 MB do count, but
    // at 0.49 % the percentage is dropped. Inexact changes show no percentage even when it would
    // be large, as with 5 GB to 6 GB. Six days are 518,400 s: one second less gives the weekday,
    // exactly six days gives the date.
    const Case cases[] = {
        { 5'099'999'999,
          5'000'000'000,
          true,
          {},
          ChangePeriod::day,
          { D::none, "No change", "in 24 hours", "No change in 24 hours" } },
        { 5'100'000'000,
          5'000'000'000,
          true,
          {},
          ChangePeriod::day,
          { D::grew, "+100 MB", "+2% in 24 hours", "Up 100 MB, 2 percent, in 24 hours" } },
        { 4'900'000'000,
          5'000'000'000,
          true,
          {},
          ChangePeriod::hour,
          { D::shrank, kMinus + "100 MB", kMinus + "2% in 1 hour", "Down 100 MB, 2 percent, in 1 hour" } },
        // Used then 0: no percentage.
        { 1'000'000'000, 0, true, {}, ChangePeriod::week, { D::grew, "+1 GB", "in 7 days", "Up 1 GB, in 7 days" } },
        // 0.5 % rounds half away from zero to 1; 0.49 % shows none.
        { 20'100'000'000,
          20'000'000'000,
          true,
          {},
          ChangePeriod::month,
          { D::grew, "+100 MB", "+1% in 30 days", "Up 100 MB, 1 percent, in 30 days" } },
        { 20'498'000'000,
          20'400'000'000,
          true,
          {},
          ChangePeriod::month,
          { D::none, "No change", "in 30 days", "No change in 30 days" } },
        { 41'000'000'000,
          40'800'000'000,
          true,
          {},
          ChangePeriod::month,
          { D::grew, "+200 MB", "in 30 days", "Up 200 MB, in 30 days" } },
        // Not exact: since the reference date, weekday within six days, day and month after.
        { 6 * kGB, 5 * kGB, false, {}, ChangePeriod::week, { D::grew, "+1 GB", "in 7 days", "Up 1 GB, in 7 days" } },
        { 6 * kGB,
          5 * kGB,
          false,
          msBefore(seconds(518'399)),
          ChangePeriod::week,
          { D::grew, "+1 GB", "since Thu", "Up 1 GB, since Thu" } },
        { 6 * kGB,
          5 * kGB,
          false,
          msBefore(seconds(518'400)),
          ChangePeriod::week,
          { D::grew, "+1 GB", "since Dec 10", "Up 1 GB, since Dec 10" } },
        { 6 * kGB,
          5 * kGB,
          false,
          msBefore(seconds(-3600)),
          ChangePeriod::hour,
          { D::grew, "+1 GB", "since Wed", "Up 1 GB, since Wed" } }, // a future reference counts as recent
        // Sizes beyond the signed range are clamped before subtracting.
        { UINT64_MAX,
          UINT64_MAX - 1,
          true,
          {},
          ChangePeriod::day,
          { D::none, "No change", "in 24 hours", "No change in 24 hours" } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(HistoryLine::headline(c.now, c.then, c.exact, c.since, c.period, kNow, kEnglish), c.english)
            << c.now << " vs " << c.then;

    // Number and date follow the locale, with a decimal comma and the German month, while the word
    // "since" stays English.
    const auto german = HistoryLine::headline(6'250'000'000, 5 * kGB, false, msBefore(seconds(518'400)),
                                              ChangePeriod::week, kNow, kGerman);
    EXPECT_EQ(german.amount, "+1,25 GB");
    EXPECT_EQ(german.detail, "since 10. Dez.");
}

TEST(HistoryLineTest, LineRules)
{
    // The first category holds exactly half of the 1.2 GB, which is enough to be named. Media grew
    // more but comes second in the list and is not considered.
    auto grown = change(ChangePeriod::week, 40 * kGB);
    grown.changeBytes = 1'200'000'000;
    grown.categories = { { { "developer", "Developer", 600'000'000 }, { "media", "Media", 900'000'000 } } };
    // One byte under half, so no category is named, although Media alone would pass.
    auto notHalf = grown;
    (*notHalf.categories)[0].changeBytes = 599'999'999;
    // From 52 GB to the history's own 50 GB is 2 / 52 = 3.8 %, shown as 4 %. A shrinking category
    // is not named, even when it accounts for the whole change.
    auto shrunk = change(ChangePeriod::day, 52 * kGB);
    shrunk.changeBytes = -2'000'000'000;
    shrunk.categories = { { { "media", "Media", -2'000'000'000 } } };

    struct Case
    {
        const char *name;
        UsageHistory history;
        ChangePeriod period;
        std::optional<std::uint64_t> usedNow;
        std::optional<std::string> line;
    };
    // 41.2 GB now against 40 GB then gives +1.2 GB and 3 %; where no current size is passed, the
    // 50 GB of the history are used. The permitted age depends on the period: 2,101 s is too old
    // for the hour but not for the day. A history written in the future counts as fresh.
    const Case cases[] = {
        { "grower named", history({ grown }), ChangePeriod::week, 41'200'000'000,
          "+1.2 GB (+3%) in 7 days, mostly Developer" },
        { "first category below half", history({ notHalf }), ChangePeriod::week, 41'200'000'000,
          "+1.2 GB (+3%) in 7 days" },
        { "shrink has two minus signs",
          history({ shrunk }),
          ChangePeriod::day,
          {},
          kMinus + "2 GB (" + kMinus + "4%) in 24 hours" },
        { "no change",
          history({ change(ChangePeriod::day, 50 * kGB) }),
          ChangePeriod::day,
          {},
          "No change in 24 hours" },
        { "no change for the period", history({ grown }), ChangePeriod::day, {}, std::nullopt },
        { "stale for the hour",
          history({ change(ChangePeriod::hour, kGB) }, seconds(2101)),
          ChangePeriod::hour,
          {},
          std::nullopt },
        { "fresh enough for the day",
          history({ change(ChangePeriod::day, 49 * kGB) }, seconds(2101)),
          ChangePeriod::day,
          {},
          "+1 GB (+2%) in 24 hours" },
        { "written in the future",
          history({ change(ChangePeriod::hour, 49 * kGB) }, seconds(-600)),
          ChangePeriod::hour,
          {},
          "+1 GB (+2%) in 1 hour" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(HistoryLine::text(&c.history, c.period, c.usedNow, true, kNow, kEnglish), c.line) << c.name;

    // A missing earlier size is not the same as 0: zero still gives a headline without a
    // percentage, missing gives no line at all.
    auto noThen = change(ChangePeriod::day, 0);
    noThen.usedBytesThen.reset();
    const auto withoutThen = history({ noThen });
    EXPECT_EQ(HistoryLine::text(&withoutThen, ChangePeriod::day, {}, false, kNow, kEnglish), std::nullopt);
    EXPECT_EQ(HistoryLine::text(nullptr, ChangePeriod::day, {}, false, kNow, kEnglish), std::nullopt);
    const auto some = history({ grown });
    EXPECT_EQ(HistoryLine::text(&some, std::nullopt, {}, false, kNow, kEnglish), std::nullopt);
    // The same history named Developer in the table above; with the flag false the category part
    // is left off.
    EXPECT_EQ(HistoryLine::text(&some, ChangePeriod::week, 41'200'000'000, false, kNow, kEnglish),
              "+1.2 GB (+3%) in 7 days");
}

// A damaged history file may hold any date a file accepts, and a change any 64-bit reference date.
TEST(HistoryLineTest, DatesAtTheEdgesOfTheRange)
{
    // Read as seconds, this date is about 285 years before 1970. On a clock that counts
    // nanoseconds in 64 bits it still fits, but its distance from kNow, about 1.08e19 ns, does
    // not, so a plain subtraction would overflow and could make the file look new.
    const auto ancient = json::decodeText<UsageHistory>(
        R"({"schema":1,"writtenAt":-9e9,"volume":{"name":"d","uuid":"u","totalBytes":100,"usedBytes":60,"freeBytes":40},)"
        R"("changes":[{"period":"day","exact":true,"usedBytesThen":1}]})");
    EXPECT_FALSE(HistoryLine::isCurrent(ancient, ChangePeriod::month, kNow));
    EXPECT_EQ(HistoryLine::text(&ancient, ChangePeriod::day, 50 * kGB, false, kNow, kEnglish), std::nullopt);

    // The middle value overflows a signed 64-bit count once turned into microseconds, and
    // UINT64_MAX does not even fit as signed milliseconds. Only the start of the text is fixed,
    // since which date is shown for such values is left open.
    for (const std::uint64_t since : { std::uint64_t { 0 }, std::uint64_t { 9'300'000'000'000'000 }, UINT64_MAX }) {
        const auto headline =
            HistoryLine::headline(50 * kGB, 40 * kGB, false, since, ChangePeriod::week, kNow, kEnglish);
        EXPECT_TRUE(headline.detail.starts_with("since ")) << since << ": " << headline.detail;
    }
}

// The result has one entry per period, from hour to month, whatever order the history lists them
// in. A period that is missing or too old keeps its place with an empty headline, so a caller can
// rely on the positions.
TEST(UsageTimelineTest, PeriodsAlwaysFourWithAgeRules)
{
    const auto h =
        history({ change(ChangePeriod::day, 49 * kGB), change(ChangePeriod::hour, 50 * kGB) }, seconds(2101));
    const auto periods = UsageTimeline::periods(&h, std::nullopt, kNow, kEnglish);
    ASSERT_EQ(periods.size(), 4u);
    EXPECT_EQ(periods[0].period, ChangePeriod::hour);
    EXPECT_EQ(periods[0].headline, std::nullopt); // 2101 s is too old for the hour
    ASSERT_TRUE(periods[1].headline);
    EXPECT_EQ(periods[1].headline->amount, "+1 GB");
    EXPECT_EQ(periods[2].headline, std::nullopt);
    EXPECT_EQ(periods[3].period, ChangePeriod::month);

    const auto none = UsageTimeline::periods(nullptr, std::nullopt, kNow, kEnglish);
    ASSERT_EQ(none.size(), 4u);
    for (const auto &p : none)
        EXPECT_EQ(p.headline, std::nullopt);
}

// Shrinking counts here as much as growing: entries are ordered by the size of the change without
// its sign, so Big at -300 MB comes first. A and B tie and go by label. Small is one byte under
// the 100 MB minimum, and E and F fall to the limit of five. The last member is the position in
// the summary, 2 for Big and 1 for A, and is empty for categories the summary lacks.
TEST(UsageTimelineTest, WeekCategoriesOrderFilterAndRank)
{
    auto week = change(ChangePeriod::week, 0);
    week.categories = { {
        { "b", "B", 200'000'000 },
        { "small", "Small", 99'999'999 },
        { "big", "Big", -300'000'000 },
        { "a", "A", 200'000'000 },
        { "c", "C", 150'000'000 },
        { "d", "D", 140'000'000 },
        { "e", "E", 130'000'000 },
        { "f", "F", 120'000'000 },
    } };
    const auto h = history({ week });
    WidgetSummary summary;
    summary.categories = { { "x", "X", 1 }, { "a", "A", 1 }, { "big", "Big", 1 } };

    const auto categories = UsageTimeline::weekCategories(&h, &summary, kNow);
    ASSERT_TRUE(categories);
    const std::vector<UsageTimeline::Category> expected {
        { "big", "Big", -300'000'000, 2 },       { "a", "A", 200'000'000, 1 },
        { "b", "B", 200'000'000, std::nullopt }, { "c", "C", 150'000'000, std::nullopt },
        { "d", "D", 140'000'000, std::nullopt },
    };
    EXPECT_EQ(*categories, expected);

    // Too old by one second and no category list both give no value, whereas a list with nothing
    // above the minimum gives an empty one.
    const auto stale = history({ week }, seconds(86'401));
    EXPECT_EQ(UsageTimeline::weekCategories(&stale, &summary, kNow), std::nullopt);
    auto quiet = change(ChangePeriod::week, 0);
    quiet.categories = { { { "small", "Small", 99'999'999 } } };
    const auto quietHistory = history({ quiet });
    EXPECT_EQ(UsageTimeline::weekCategories(&quietHistory, nullptr, kNow), std::vector<UsageTimeline::Category> {});
    const auto noCategories = history({ change(ChangePeriod::week, 0) });
    EXPECT_EQ(UsageTimeline::weekCategories(&noCategories, nullptr, kNow), std::nullopt);
}

} // namespace
