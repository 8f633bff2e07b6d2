/*
 * Checks the Apps card in two layers. The first tests call static functions with hand-built
 * values: ActivityAppsLines::make turns counted groups or live rates, plus what the disk did, into
 * sorted rows and an optional remainder, and the helpers for text, widths and icons are compared
 * with tables. The AppsCardTest tests then drive the real card over an ActivityRig and a
 * MonitorStore. There the order matters: files are written first, then sampling starts and the rig
 * runs, and the card shows new data after it is built or refreshed.
 */
#include "tests/Disk_Sorvik/activity/ActivityViewTest.h"
#include "tests/support/FakeMonitorService.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/ScreenReaderWindows.h"

#include "Disk_Sorvik/activity/ActivityAppsCard.h"
#include "Disk_Sorvik/activity/ActivityIcon.h"
#include "Disk_Sorvik/activity/AppColumns.h"
#include "Disk_Sorvik/activity/AppRow.h"
#include "Disk_Sorvik/activity/RemainderInfo.h"
#include "Disk_Sorvik/activity/WritesShareBar.h"
#include "SorvikKit/monitor/MonitorStore.h"

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace std::chrono_literals;

namespace sorvik::test {
namespace {

using Mode = ActivityAppsLines::Mode;

// The id is "app:" plus the name, and process counts are looked up by that id, so a count for this
// group must be keyed "app:Mail" and not "Mail". Reads come before writes, as in the other helpers
// here.
AppActivity::Group group(const std::string &name, std::uint64_t read, std::uint64_t written)
{
    return { "app:" + name, name, "app", name + ".desktop", std::nullopt, read, written };
}

// Read and written are rates in bytes per second. The id doubles as the name, so passing "system:"
// is enough to make the row that the card must leave out. Fields not set here keep their defaults.
AppDiskUse::Row liveRow(const std::string &id, double read, double written)
{
    AppDiskUse::Row row;
    row.id = id;
    row.name = id;
    row.read = read;
    row.written = written;
    return row;
}

QStringList names(const ActivityAppsLines &lines)
{
    QStringList out;
    for (const auto &line : lines.rows)
        out << line.name;
    return out;
}

// All three apps wrote 5 MB, so writes alone decide nothing. Mail and Maps read 2 MB against 1 MB
// for Notes, which puts Notes last, and the name then puts Mail before Maps.
TEST_F(ActivityViewTest, TodayRowsAreSortedByWritesThenReadsThenNameAndTheRestIsOneRow)
{
    ActivityAppsLines::Sources sources;
    // Listed in exactly the reverse of the expected order, so rows passed through unsorted would
    // fail.
    sources.today = { group("Notes", 1'000'000, 5'000'000),
                      group("Maps", 2'000'000, 5'000'000),
                      group("Mail", 2'000'000, 5'000'000),
                      { "system:", "System", "service", {}, {}, 9, 9 } };
    // Keyed by group id. Mail is the one group with a count, which becomes its subtitle "3
    // processes".
    sources.processCounts = { { "app:Mail", 3 } };
    // The disk wrote 15.4 MB while the groups add up to 15 MB, so the totalWritten check below
    // tells the disk's figure from a sum of the rows.
    sources.todayTotals = DailyActivity::Day { "2026-03-05", 8'000'000, 15'400'000 };
    const ActivityAppsLines lines = ActivityAppsLines::make(Mode::today, sources);
    EXPECT_EQ(names(lines), (QStringList { "Mail", "Maps", "Notes" })) << "the system is never a row";
    EXPECT_EQ(lines.rows[0].subtitle, "3 processes");
    EXPECT_EQ(lines.rows[0].iconPath, "Mail.desktop");
    EXPECT_EQ(lines.rows[0].kind, ProcessGroup::Kind::app);
    EXPECT_TRUE(lines.rows[0].members.empty());
    EXPECT_DOUBLE_EQ(lines.totalWritten, 15'400'000);

    struct Case
    {
        const char *name;
        std::uint64_t diskRead;
        std::uint64_t diskWritten;
        std::optional<std::pair<double, double>> remainder;
    };
    // The groups read 5 MB and wrote 15 MB.
    for (const Case &c : { Case { "written rest below 1 MB", 5'000'000, 15'500'000, std::nullopt },
                           Case { "1 MB more read", 6'000'000, 15'000'000, std::pair { 1'000'000.0, 0.0 } },
                           Case { "both", 7'000'000, 18'000'000, std::pair { 2'000'000.0, 3'000'000.0 } },
                           Case { "the disk counted less", 1'000, 1'000, std::nullopt } }) {
        // Each side of the remainder is the disk's figure minus the groups' sum, and never below
        // zero. One side reaching 1 MB is enough for a row: 6 MB − 5 MB read gives 1 MB with 0
        // written, while 15.5 MB − 15 MB written gives 0.5 MB and no row. The 9 bytes of "system:"
        // must not be subtracted, or the rest would be 999,991 and the second case would lose its
        // row.
        sources.todayTotals = DailyActivity::Day { "2026-03-05", c.diskRead, c.diskWritten };
        const auto rest = ActivityAppsLines::make(Mode::today, sources).remainder;
        ASSERT_EQ(rest.has_value(), c.remainder.has_value()) << c.name;
        // The assertion above has already shown that both sides agree, so a missing remainder here
        // is an expected one, and the dereferences below need a value.
        if (!rest)
            continue;
        EXPECT_TRUE(rest->isRemainder);
        EXPECT_EQ(rest->name, "System and other processes");
        EXPECT_EQ(std::pair(rest->read, rest->written), *c.remainder) << c.name;
    }
    // An amount too small to show becomes a dash instead of "0": zero bytes for the day, and also
    // half a byte per second in the live mode, where rates are fractional.
    EXPECT_EQ(AppRow::valueText(0, Mode::today), "—");
    EXPECT_EQ(AppRow::valueText(1'000'000, Mode::today), "1 MB");
    EXPECT_EQ(AppRow::valueText(0.5, Mode::now), "—");
    EXPECT_EQ(AppRow::valueText(20'000, Mode::now), "20 KB/s");
}

// Processes count a write once it is cached, for any disk, and a file deleted before it is written out
// never reaches the disk: the rows are then shares of what the startup disk did over the same day.
TEST_F(ActivityViewTest, TodayRowsNeverAddUpToMoreThanTheDiskDidThatDay)
{
    // The apps counted 27.06 GB of writes against 8.41 GB on the disk, so writes are scaled by
    // 8.41 / 27.06, about 0.311: Builder gets about 8.245 GB and Notes about 0.165 GB. Reads are
    // judged separately. The apps' 4 MB fits within the disk's 8 MB, so they stay unscaled and
    // leave 4 MB for the remainder.
    ActivityAppsLines::Sources sources;
    sources.today = { group("Builder", 1'000'000, 26'530'000'000), group("Notes", 3'000'000, 530'000'000) };
    // Adds up reads and writes over the listed rows and leaves the remainder out, since the bound
    // applies to the rows themselves.
    const auto sums = [](const ActivityAppsLines &lines) {
        double read = 0, written = 0;
        for (const auto &line : lines.rows) {
            read += line.read;
            written += line.written;
        }
        return std::pair(read, written);
    };

    sources.todayTotals = DailyActivity::Day { "2026-12-18", 8'000'000, 8'410'000'000 };
    ActivityAppsLines lines = ActivityAppsLines::make(Mode::today, sources);
    ASSERT_EQ(names(lines), (QStringList { "Builder", "Notes" }));
    // A tolerance of one byte, because the scaled values are floating point and need not add up
    // exactly.
    EXPECT_NEAR(sums(lines).second, 8'410'000'000.0, 1.0) << "the writes add up to the disk's";
    // Scaling both rows by one factor keeps their ratio, so the order and the relative bar lengths
    // are those of the raw counts.
    EXPECT_NEAR(lines.rows[0].written / lines.rows[1].written, 26'530.0 / 530.0, 1e-9) << "in the counted proportions";
    EXPECT_NEAR(sums(lines).first, 4'000'000.0, 1e-6) << "reads within the disk's are left as counted";
    ASSERT_TRUE(lines.remainder) << "the disk read more than the apps did";
    EXPECT_EQ(std::pair(lines.remainder->read, lines.remainder->written), std::pair(4'000'000.0, 0.0))
        << "no writes are left for the rest";

    // No disk figure for the day: nothing to bound by.
    sources.todayTotals.reset();
    lines = ActivityAppsLines::make(Mode::today, sources);
    EXPECT_DOUBLE_EQ(lines.rows[0].written, 26'530'000'000.0);
}

// The live remainder starts at 16,000 bytes per second inclusive, so a kilobyte is 1,000 bytes
// here. It has its own threshold, far below the 1 MB used for a whole day.
TEST_F(ActivityViewTest, NowRowsKeepTheLiveOrderAndTheRestCountsFrom16KBPerSecond)
{
    struct Case
    {
        const char *name;
        double current;
        std::vector<AppDiskUse::Row> rows;
        std::optional<double> restWritten;
    };
    // 20,000 − 10,000 leaves 10,000, which is below the threshold, while 26,000 − 10,000 leaves
    // exactly 16,000, which is shown. Rows above the disk's rate give a negative difference and no
    // remainder. The system row is neither listed nor subtracted, so the whole 40,000 stays
    // unexplained.
    const std::vector<Case> cases {
        { "all but 10 KB/s explained", 20'000, { liveRow("tool:cargo", 0, 10'000) }, std::nullopt },
        { "16 KB/s unexplained", 26'000, { liveRow("tool:cargo", 0, 10'000) }, 16'000 },
        { "rows above the disk's rate", 10'000, { liveRow("tool:cargo", 0, 30'000) }, std::nullopt },
        { "the system row is left out", 40'000, { liveRow("system:", 0, 30'000) }, 40'000 },
    };
    for (const Case &c : cases) {
        ActivityAppsLines::Sources sources;
        sources.current = LiveRates::Rate { 0, c.current };
        sources.live = c.rows;
        const auto lines = ActivityAppsLines::make(Mode::now, sources);
        // Reduces the optional remainder to an optional number, so a missing row and a row with
        // the wrong rate are told apart in one comparison.
        EXPECT_EQ(lines.remainder ? std::optional(lines.remainder->written) : std::nullopt, c.restWritten) << c.name;
        EXPECT_DOUBLE_EQ(lines.totalWritten, c.current) << c.name;
    }
    // The share is clamped to 0…1 before it becomes a width: 3.0 × 150 would be 450 and stops at
    // 150, and a negative share draws nothing.
    EXPECT_DOUBLE_EQ(WritesShareBar::fillWidth(3.0, 150), 150) << "a row writing more than the disk: a full bar";
    EXPECT_DOUBLE_EQ(WritesShareBar::fillWidth(-1, 150), 0);
}

// The host and the count are separate parts, joined by a dot only when both are present. The count
// appears from two processes on, so 0 and 1 add nothing, and it uses the locale's grouping, as in
// "1,234".
TEST_F(ActivityViewTest, SubtitlesNameTheHostAndSeveralProcesses)
{
    struct Case
    {
        std::optional<std::string> host;
        std::int64_t processes;
        QString subtitle;
    };
    for (const Case &c : { Case { "Terminal", 3, "from Terminal · 3 processes" }, Case { std::nullopt, 1, "" },
                           Case { std::nullopt, 0, "" }, Case { "Terminal", 1, "from Terminal" },
                           Case { std::nullopt, 1234, "1,234 processes" } })
        EXPECT_EQ(ActivityAppsLines::subtitle(c.host, c.processes), c.subtitle);
    // The member's second field is its count. The "×3" suffix appears only when several processes
    // share the name, so a count of 1 leaves the bare name.
    AppDiskUse::Member member { "webcontent", 3, 0, 0 };
    EXPECT_EQ(AppRow::memberLabel(member), "webcontent ×3");
    member.count = 1;
    EXPECT_EQ(AppRow::memberLabel(member), "webcontent");
}

// The widths are name, read, written and share bar, with three gaps of 10 between them. As the
// room shrinks, the last column gives way first, from 150 to 84, then the two middle ones from 84
// to 64, and only then the name drops below 270. At 560 the last column has what is left: 560 − 30
// − 270 − 168 = 92.
TEST_F(ActivityViewTest, AppColumnsGiveTheNameRoomFirst)
{
    struct Case
    {
        double width;
        std::array<double, 4> widths;
    };
    // The widths and gaps add up to the given width in each case but the last. At 200 the name is
    // already 0 and the others stand at their minimum, so the columns need 242 and overflow
    // instead of shrinking further.
    for (const Case &c :
         { Case { 800, { 452, 84, 84, 150 } }, Case { 618, { 270, 84, 84, 150 } }, Case { 560, { 270, 84, 84, 92 } },
           Case { 540, { 270, 78, 78, 84 } }, Case { 500, { 258, 64, 64, 84 } }, Case { 200, { 0, 64, 64, 84 } } })
        EXPECT_EQ(AppColumns::columnWidths(c.width, 10), c.widths) << c.width;
    AppColumns columns(10);
    // 270 + 84 + 84 + 150 plus 30 for the gaps: the narrowest width at which no column has to give
    // way.
    EXPECT_EQ(columns.sizeHint().width(), 618);
}

// The remainder flag is tested first, then the kind. Only tools are matched by name against agent
// logos and tool images, ignoring case. Everything else, including a tool in neither table such as
// "make", falls back to the app icon at its path, with an empty key when there is no path.
TEST_F(ActivityViewTest, RowIconsPickAgentLogosToolImagesAndAppIcons)
{
    using Source = ActivityIcon::Choice::Source;
    const auto line = [](std::optional<ProcessGroup::Kind> kind, QString name, std::optional<std::string> path) {
        ActivityAppsLines::Line l;
        l.kind = kind;
        l.name = std::move(name);
        l.iconPath = std::move(path);
        return l;
    };
    // Given a kind, name and path that would each pick another icon, so the case passes only if
    // isRemainder wins over all of them.
    ActivityAppsLines::Line remainder = line(ProcessGroup::Kind::tool, "claude", "x.desktop");
    remainder.isRemainder = true;
    struct Case
    {
        ActivityAppsLines::Line line;
        ActivityIcon::Choice choice;
    };
    // "claude" and "npm" appear both as a tool and as an app, since a desktop app that shares a
    // tool's name must keep its own icon. "cursor-agent" shows that the logo key can differ from
    // the command.
    const std::vector<Case> cases {
        { remainder, { Source::computer, {} } },
        { line(ProcessGroup::Kind::tool, "Claude", std::nullopt), { Source::agentLogo, "claude" } },
        { line(ProcessGroup::Kind::tool, "cursor-agent", std::nullopt), { Source::agentLogo, "cursor" } },
        { line(ProcessGroup::Kind::app, "claude", "claude.desktop"), { Source::app, "claude.desktop" } },
        { line(ProcessGroup::Kind::tool, "NPM", "npm.desktop"), { Source::toolImage, ":/sorvik/tools/npm.svg" } },
        { line(ProcessGroup::Kind::app, "npm", "npm.desktop"), { Source::app, "npm.desktop" } },
        { line(ProcessGroup::Kind::tool, "make", "make.desktop"), { Source::app, "make.desktop" } },
        { line(ProcessGroup::Kind::service, "cups", std::nullopt), { Source::app, "" } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ActivityIcon::choose(c.line), c.choice) << c.line.name.toStdString();

    // Every developer tool of the table has an image of its own that draws.
    for (const char *command : { "cargo", "rustc", "node", "npm", "npx", "pnpm", "yarn", "bun", "bunx", "brew", "go",
                                 "uv", "uvx", "poetry", "conda", "swift" }) {
        const ActivityIcon::Choice choice = ActivityIcon::choose(line(ProcessGroup::Kind::tool, command, std::nullopt));
        ASSERT_EQ(choice.source, Source::toolImage) << command;
        // Starts fully transparent, so any opacity found afterwards was painted by the icon. A
        // path to a missing image would still pass the choice check but would draw nothing.
        QImage drawn(22, 22, QImage::Format_ARGB32);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        QIcon(choice.key).paint(&painter, drawn.rect());
        painter.end();
        // Samples one pixel near the top in the middle, so a replacement image has to cover that
        // spot at 22 × 22 for this check to pass.
        EXPECT_GT(drawn.pixelColor(11, 3).alpha(), 0) << command;
    }
}

// Adds a monitor whose switch the tests control. The store is built from the service, settings and
// executor, so it has to be declared after them. One manual executor serves for both of its
// executor arguments, so nothing in it runs until a test runs that executor.
class AppsCardTest : public ActivityViewTest
{
protected:
    // The body runs after all members are built, including those declared below, so using the
    // store here is fine. Each test starts with the monitor explicitly off.
    AppsCardTest() { setMonitorOn(false); }

    ActivityRig rig;
    FakeMonitorService service;
    MemorySettingsStore monitorSettings;
    ManualExecutor monitorThread;
    MonitorStore monitor { service, monitorSettings, monitorThread, monitorThread };

    // The store switches on its own executor: run it, so the switch has landed when this returns.
    void setMonitorOn(bool on)
    {
        monitor.setOn(on);
        monitorThread.runUntilIdle();
    }
};

// Today is chosen when the monitor is on, even with no file, or when the minutes file is recent
// enough. 170 s still counts as recent and 200 s does not, so the limit lies between them.
// Otherwise the card falls back to live rates.
TEST_F(AppsCardTest, WithoutAPickTheModeFollowsTheMonitor)
{
    struct Case
    {
        const char *name;
        bool monitorOn;
        std::optional<std::chrono::seconds> minutesAge;
        Mode mode;
        QString message;
    };
    const std::vector<Case> cases {
        { "monitor on, no file", true, std::nullopt, Mode::today, "Nothing counted yet today." },
        { "monitor off, minutes 170 s old", false, 170s, Mode::today, "Nothing counted yet today." },
        { "monitor off, minutes 200 s old", false, 200s, Mode::now, "Measuring…" },
    };
    for (const Case &c : cases) {
        // A rig for each case, so a minutes file from one case can't make the next look freshly
        // counted. The monitor is shared instead and set before the card is built.
        ActivityRig fresh;
        if (c.minutesAge)
            fresh.writeMinutes(fresh.start - *c.minutesAge);
        setMonitorOn(c.monitorOn);
        ActivityAppsCard card(*fresh.model, &monitor);
        fresh.model->startSampling();
        fresh.run();
        card.refresh();
        EXPECT_EQ(card.mode(), c.mode) << c.name;
        EXPECT_EQ(card.message()->text(), c.message) << c.name;
        // Segment 0 of the picker is Now and segment 1 is Today.
        EXPECT_EQ(card.picker()->selected(), c.mode == Mode::today ? 1 : 0) << c.name;
    }

    // Once picked, the mode stays whatever the monitor does.
    ActivityAppsCard card(*rig.model, &monitor);
    // With the monitor on, an unpicked card would show Today, as in the first case above. Picking
    // Now therefore goes against the default, and switching off and on again would bring Today
    // back if the pick weren't kept.
    setMonitorOn(true);
    card.refresh();
    QTest::mouseClick(card.picker()->segments()[0], Qt::LeftButton);
    EXPECT_EQ(card.mode(), Mode::now);
    setMonitorOn(false);
    setMonitorOn(true);
    card.refresh();
    EXPECT_EQ(card.mode(), Mode::now);
}

// The first sentence depends on whether a day before today was counted. If not, today's figure
// starts in the middle of the day, and the footnote must not claim midnight.
TEST_F(AppsCardTest, TheFootnoteNamesTheSpanWrittenTodayCounts)
{
    const QString rest = " Processes of the system and other accounts are in the last row.";
    struct Case
    {
        const char *name;
        std::vector<std::pair<int, std::uint64_t>> days;
        QString footnote;
    };
    // Each pair is the number of days before today and the bytes written. The gap at yesterday in
    // the second case doesn't matter: one earlier day is enough.
    const std::vector<Case> cases {
        { "counting began today",
          { { 0, 500'000'000 } },
          "Today counts from when counting began, as Written Today does." },
        { "counted before today", { { 2, 100'000'000 }, { 0, 500'000'000 } }, "Today counts from midnight." },
    };
    for (const Case &c : cases) {
        ActivityRig fresh;
        fresh.writeDays(c.days);
        fresh.model->startSampling();
        fresh.run();
        ActivityAppsCard card(*fresh.model, &monitor);
        card.pick(Mode::today);
        EXPECT_EQ(card.footnote()->text(), c.footnote + rest) << c.name;
    }
}

// Runs on both sides of the limit: 12 rows fit without a button, and 13 list 12 and offer the
// rest.
TEST_F(AppsCardTest, TwelveRowsAreListedThenAButtonShowsTheRestAboveTheRemainder)
{
    for (const int count : { 12, 13 }) {
        ActivityRig today;
        today.writeDays({ { 0, 500'000'000 } });
        std::vector<AppActivity::Group> groups;
        // Writes fall by 1 MB a row, from count MB for App100 down to 1 MB for the last, so the
        // order is fixed. With 13 apps they add up to 91 MB, far below the disk's 500 MB, which
        // ensures a remainder row and keeps the rows unscaled. Starting at 100 gives all names the
        // same length.
        for (int i = 0; i < count; ++i)
            groups.push_back(group("App" + std::to_string(100 + i), 0, std::uint64_t(1'000'000 * (count - i))));
        today.writeApps({ { today.calendar.dayKey(today.start), groups } });
        today.model->startSampling();
        today.run();
        ActivityAppsCard card(*today.model, &monitor);
        card.pick(Mode::today);
        EXPECT_EQ(card.listedRows().size(), 12u) << count;
        // isVisibleTo asks whether the button would show if the card did. The card isn't shown
        // yet, so isVisible would be false for both counts.
        EXPECT_EQ(card.showButton()->isVisibleTo(&card), count == 13);
        ASSERT_TRUE(card.remainderRow()) << "the disk wrote more than the apps";
        EXPECT_EQ(text(card.listedRows()[0], "apps.name"), "App100") << "most written first";
        if (count == 12)
            continue;
        EXPECT_EQ(card.showButton()->text(), "Show All 13");
        QTest::mouseClick(card.showButton(), Qt::LeftButton);
        EXPECT_EQ(card.listedRows().size(), 13u);
        EXPECT_EQ(card.showButton()->text(), "Show Fewer");
        auto *list = card.remainderRow()->parentWidget()->layout();
        // Compares positions in the one layout that holds both, so the remainder stays last even
        // once the list is expanded.
        EXPECT_GT(list->indexOf(card.remainderRow()), list->indexOf(card.showButton()));
        EXPECT_TRUE(card.remainderRow()->info()->isVisibleTo(card.remainderRow()));
        RemainderInfo *info = card.remainderRow()->info();
        EXPECT_EQ(info->accessibleName(), "About this row");
        EXPECT_EQ(info->toolTip(), RemainderInfo::explanation());
        card.show();
        info->click();
        ASSERT_TRUE(info->isShowing()) << "pressing it opens the popover";
        EXPECT_TRUE(test::screenReadersList(info->popover()));
        EXPECT_TRUE(
            info->popover()->findChild<QLabel *>()->text().startsWith("Writes by processes Disk Sorvik can’t see"));
        info->click();
        EXPECT_FALSE(info->isShowing()) << "pressing it again closes it";
    }
}

// All four processes run in one Flatpak scope, so they form a single row. The expected rates come
// to 100 KB/s a process: 400 for the row, 300 for the three webcontent processes and 100 for
// firefox.
TEST_F(AppsCardTest, ALiveRowWithSeveralProcessNamesExpands)
{
    const std::string scope = "app-flatpak-org.mozilla.firefox-77.scope";
    rig.sampler->running = { sessionProcess(20, "firefox", scope), sessionProcess(21, "webcontent", scope),
                             sessionProcess(22, "webcontent", scope), sessionProcess(23, "webcontent", scope) };
    ActivityAppsCard card(*rig.model, &monitor);
    card.show();
    rig.model->startSampling();
    rig.run();
    card.refresh();
    // A rate needs two readings. After the first there is none yet, so the card shows its message,
    // and the row appears once the rig has advanced by 2 s.
    EXPECT_EQ(card.message()->text(), "Measuring…");
    rig.advance(2s);
    card.refresh();
    ASSERT_EQ(card.listedRows().size(), 1u);
    EXPECT_FALSE(card.message()->isVisible());
    AppRow *row = card.listedRows()[0];
    EXPECT_EQ(text(row, "apps.subtitle"), "4 processes");
    EXPECT_EQ(text(row, "apps.written"), "400 KB/s");
    ASSERT_TRUE(row->expandButton()->isVisible());
    EXPECT_EQ(row->expandButton()->accessibleName(), "Show processes");
    // Process rows don't exist while the row is collapsed; they aren't merely hidden.
    EXPECT_TRUE(row->processRows().empty());

    QTest::mouseClick(row->expandButton(), Qt::LeftButton);
    // Fetched again after the click, so the checks don't rely on the card keeping the same AppRow
    // object when it expands.
    row = card.listedRows()[0];
    // Processes of the same name are merged, so four become two rows, with the larger writer
    // first.
    ASSERT_EQ(row->processRows().size(), 2u);
    EXPECT_EQ(text(row->processRows()[0], "apps.process.name"), "webcontent ×3");
    EXPECT_EQ(text(row->processRows()[0], "apps.written"), "300 KB/s");
    EXPECT_EQ(text(row->processRows()[1], "apps.process.name"), "firefox");
    EXPECT_EQ(row->expandButton()->accessibleName(), "Hide processes");
    rig.advance(2s);
    card.refresh();
    EXPECT_EQ(card.listedRows()[0]->processRows().size(), 2u) << "expanded rows stay expanded";
}

} // namespace
} // namespace sorvik::test
