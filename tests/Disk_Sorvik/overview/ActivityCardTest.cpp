// The Disk Activity card: the hour's sums and graph from a fresh minute file, the line that says why
// there is none, the week's writes from the daily file, and reads only while it is on screen.

#include "tests/support/FakeClock.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/QtApplication.h"
#include "tests/support/TempDir.h"

#include "Disk_Sorvik/overview/cards/ActivityCard.h"
#include "SorvikWidgetViews/graphs/DayBars.h"
#include "SorvikWidgetViews/graphs/MirroredGraph.h"
#include "shared/files/SharedFilesReader.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

// Each test builds the card around a fake clock that stands at 15:00 UTC and compares its labels,
// graph and bars with exact texts. Most tests hand the minute and daily data straight to setFiles,
// so no file is involved. The last one writes real files to a temporary folder and lets a reader
// publish them through two executors that the test runs by hand, so nothing happens between the
// steps it checks. Ages and dates in the data are chosen relative to the fixed clock.
const SystemTime kNow = SystemTime(std::chrono::sys_days(std::chrono::year_month_day(
                            std::chrono::year(2026), std::chrono::month(3), std::chrono::day(12)))) +
    15h;

// Builds a minute series that ends at updatedAt, with 1 MB read and 2 MB written in each minute.
// Expected sums follow from the count: 5 minutes give 5 MB read and 10 MB written.
DiskActivity minutes(SystemTime updatedAt, std::size_t count)
{
    DiskActivity activity;
    activity.updatedAt = updatedAt;
    activity.lastMinute = updatedAt;
    for (std::size_t i = 0; i < count; ++i) {
        activity.read.push_back(1'000'000);
        activity.written.push_back(2'000'000);
    }
    return activity;
}

// A base class is constructed before the members of the class derived from it, so the QApplication
// exists before Card builds its widget. Qt aborts when a widget is created without one.
struct QtFirst
{
    QtFirst() { test::ensureQtApplication<QApplication>(); }
};

// The monitor switch is handed over as a callback, so the card reads the field when it asks.
// Without a reader, setFiles is the source of the data.
struct Card : QtFirst
{
    explicit Card(SharedFilesReader *files = nullptr, bool monitorOn = false)
        : clock(kNow)
        , card(
              files, [this] { return on; }, clock, ActivityCalendar("UTC", "en_GB"))
        , on(monitorOn)
    { }

    test::FakeClock clock;
    ActivityCard card;
    bool on;
};

} // namespace

TEST(ActivityCard, TheHoursSumsAndGraphFromAFreshMinuteFile)
{
    Card c;
    // Of the 90 minutes only the last 60 count: 60 MB and 120 MB, not 90 MB and 180 MB. An age of
    // 180 s is the oldest that still passes as fresh.
    c.card.setFiles({ minutes(kNow - 180s, 90), {} });
    // The sums are the last hour's; the graph takes the last 60 minutes too.
    EXPECT_EQ(c.card.hourLine()->text().toStdString(), "60 MB read · 120 MB written in the last hour");
    EXPECT_FALSE(c.card.graph()->isHidden());
    // A short series keeps its 60 slots.
    EXPECT_EQ(c.card.graph()->reads().size(), 60u);
    EXPECT_EQ(c.card.graph()->accessibleName(), "Last hour, 60 MB read, 120 MB written");
    c.card.setFiles({ minutes(kNow - 10s, 5), {} });
    // The series isn't padded to an hour: five values stay five, while the slot count keeps the
    // scale of the axis.
    EXPECT_EQ(c.card.graph()->reads().size(), 5u);
    EXPECT_EQ(c.card.graph()->slotCount(), 60);
}

TEST(ActivityCard, WithoutAFreshMinuteFileOneLineSaysWhy)
{
    struct Case
    {
        std::optional<DiskActivity> activity;
        bool monitorOn;
        const char *line;
    };
    // With no minute file the reason depends on the monitor switch. With a file that is one second
    // too old, the line is the same as for a missing one.
    const Case cases[] = {
        { std::nullopt, false, "Turn on Run in the background in Settings to see disk activity." },
        { std::nullopt, true, "Disk activity unavailable" },
        { minutes(kNow - 181s, 60), true, "Disk activity unavailable" },
    };
    for (const Case &test : cases) {
        Card c(nullptr, test.monitorOn);
        c.card.setFiles({ test.activity, {} });
        EXPECT_EQ(c.card.hourLine()->text(), test.line);
        EXPECT_TRUE(c.card.graph()->isHidden());
        // The label's parent is checked because the whole week part goes, not just its text. The
        // daily list is empty in each of these cases.
        EXPECT_TRUE(c.card.weekLine()->parentWidget()->isHidden());
    }
    EXPECT_TRUE(ActivityCard::isFresh(minutes(kNow - 180s, 1), kNow));
    EXPECT_FALSE(ActivityCard::isFresh(minutes(kNow - 181s, 1), kNow));
    // A time ahead of the clock counts as fresh, here by ten minutes, so a clock set back doesn't
    // hide the card's data.
    EXPECT_TRUE(ActivityCard::isFresh(minutes(kNow + 600s, 1), kNow));
}

TEST(ActivityCard, TheWeeksWritesFromTheDailyFile)
{
    Card c;
    // Yesterday and three days ago; nothing counted today yet.
    c.card.setFiles({ std::nullopt, { { "2026-03-09", 0, 4'000'000'000 }, { "2026-03-11", 0, 1'000'000'000 } } });
    EXPECT_FALSE(c.card.weekLine()->parentWidget()->isHidden());
    // Today has no entry and counts as 0, while the week adds 4 GB and 1 GB.
    EXPECT_EQ(c.card.weekLine()->text().toStdString(), "0 bytes today · 5 GB this week");
    ASSERT_NE(c.card.dayBars(), nullptr);
    // Two days have entries, yet there is a column for each of the seven days.
    EXPECT_EQ(c.card.dayBars()->columns().size(), 7);

    // Counting began long before the week: its days count as 0.
    c.card.setFiles({ std::nullopt, { { "2026-02-01", 0, 4'000'000'000 } } });
    EXPECT_EQ(c.card.weekLine()->text().toStdString(), "0 bytes today · 0 bytes this week");
    // No daily file: no week part.
    c.card.setFiles({ std::nullopt, {} });
    EXPECT_TRUE(c.card.weekLine()->parentWidget()->isHidden());

    // Sums saturate at the largest byte count.
    const auto max = std::numeric_limits<std::uint64_t>::max();
    std::vector<DailyActivity::Bar> bars(2);
    bars[0].written = max - 1;
    bars[1].written = 5;
    // The last bar is today, so the first number is 5. Plain unsigned addition of max - 1 and 5
    // would wrap round to 3.
    EXPECT_EQ(ActivityCard::weekTotals(bars), std::pair(std::uint64_t(5), max));
}

TEST(ActivityCard, ShowsWhatTheReaderPublishesOnlyWhileOnScreen)
{
    test::TempDir folder;
    const SharedFiles files { folder.path() };
    DailyActivity daily;
    daily.days = { { "2026-03-12", 0, 3'000'000'000 } };
    // The result of write is true when something went wrong, hence ASSERT_FALSE.
    ASSERT_FALSE(files.write(minutes(kNow - 30s, 60)));
    ASSERT_FALSE(files.write(daily));
    test::ManualExecutor main;
    test::ManualExecutor worker;
    SharedFilesReader reader(files, SharedFilesReader::all(), main, worker);
    const auto run = [&] {
        // Work on one executor can queue work on the other, so both run until a pass does nothing.
        // The plus sign matters: a logical "or" would skip the main executor whenever the worker
        // had been busy.
        while (worker.runUntilIdle() + main.runUntilIdle() > 0) { }
    };

    // Declared after the reader, so the card is destroyed before the reader it points to.
    Card c(&reader);
    run();
    EXPECT_FALSE(reader.hasRead()) << "nothing is looked at before the card is on screen";
    c.card.resize(420, 300);
    c.card.show();
    run();
    EXPECT_EQ(c.card.reads(), 1);
    EXPECT_EQ(c.card.hourLine()->text(), "60 MB read · 120 MB written in the last hour");
    EXPECT_EQ(c.card.weekLine()->text(), "3 GB today · 3 GB this week");

    // What the reader publishes while the card is away waits until it comes back.
    c.card.hide();
    ASSERT_FALSE(files.write(minutes(kNow - 10s, 5)));
    // The reader takes in the new minute file here, but the hidden card's read count and text stay
    // as they were.
    reader.refresh();
    run();
    EXPECT_EQ(c.card.reads(), 1);
    EXPECT_EQ(c.card.hourLine()->text(), "60 MB read · 120 MB written in the last hour");
    c.card.show();
    run();
    EXPECT_EQ(c.card.reads(), 2);
    EXPECT_EQ(c.card.hourLine()->text(), "5 MB read · 10 MB written in the last hour");
}
