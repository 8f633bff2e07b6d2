// The running scan's texts (phase, counters, elapsed time, previous scan), how the progress views
// gather bursts of events into few redraws and keep screen readers from hearing every one, and what the
// window announces of a scan.

#include "tests/Disk_Sorvik/overview/OverviewRig.h"

#include "Disk_Sorvik/frame/ScanAnnouncements.h"
#include "Disk_Sorvik/frame/ScanProgressLine.h"
#include "Disk_Sorvik/frame/ScanTexts.h"
#include "Disk_Sorvik/frame/ScanningView.h"
#include "Disk_Sorvik/frame/ThrottledName.h"
#include "SorvikUI/accessibility/Announcer.h"
#include "SorvikUI/controls/QtText.h"
#include "shared/text/Format.h"

#include <QAccessible>
#include <QLabel>

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

// A fixed locale and time zone keep the expected texts the same on every machine. The current time
// is left open; a test that depends on it sets it on a copy.
const FormatContext kEnglish { "en_US", "UTC", std::nullopt };

// Only the phase is filled in; the counters stay unset, and the tests rely on that for the texts
// shown when a figure is missing.
ProgressEvent event(ProgressEvent::Phase phase)
{
    ProgressEvent e;
    e.phase = phase;
    return e;
}

TEST(ScanProgressTexts, PhaseCountersAndElapsedTime)
{
    using Phase = ProgressEvent::Phase;
    // No event yet, walking and downloading all read "Reading folders…", so the text does not
    // flicker when the first event arrives. A phase without wording of its own falls back to
    // "Scanning…".
    const std::pair<std::optional<ProgressEvent>, const char *> phases[] = {
        { std::nullopt, "Reading folders…" },
        { event(Phase::LoadingCache), "Loading the last scan…" },
        { event(Phase::ReplayingChanges), "Checking changes…" },
        { event(Phase::Walking), "Reading folders…" },
        { event(Phase::Summarizing), "Summarizing…" },
        { event(Phase::Saving), "Saving…" },
        { event(Phase::Hashing), "Comparing files…" },
        { event(Phase::Downloading), "Reading folders…" },
        { event(Phase::Other), "Scanning…" },
    };
    for (const auto &[latest, text] : phases)
        EXPECT_EQ(ScanTexts::phase(latest), text);

    EXPECT_EQ(ScanTexts::counters(std::nullopt, kEnglish), "0 folders · 0 files · 0 bytes found");
    // The folder count is left unset at first and must read as 0 without hiding the other figures.
    // Sizes are decimal, so 5,300,000 bytes read 5.3 MB, and a count of 1 takes the singular
    // "folder".
    ProgressEvent partial = event(Phase::Walking);
    partial.filesSeen = 1'234;
    partial.allocatedBytes = 5'300'000;
    EXPECT_EQ(ScanTexts::counters(partial, kEnglish), "0 folders · 1,234 files · 5.3 MB found") << "no folder count";
    partial.directoriesRead = 1;
    EXPECT_EQ(ScanTexts::counters(partial, kEnglish), "1 folder · 1,234 files · 5.3 MB found");

    const SystemTime start = std::chrono::system_clock::from_time_t(1'700'000'000);
    EXPECT_EQ(ScanTexts::elapsed(start, start + 1h, start + 5s), "0:05") << "the scan's start wins";
    EXPECT_EQ(ScanTexts::elapsed(std::nullopt, start, start + 3723s), "1:02:03") << "else since the view was made";
}

TEST(ScanProgressTexts, LastScanShowsTheTimeAloneWhenItWasToday)
{
    const SystemTime now = std::chrono::system_clock::from_time_t(1'700'000'000); // 22:13 UTC
    FormatContext context = kEnglish;
    context.now = now;
    ScanReport previous;
    // One hour before now is 21:13 UTC on the same day, so the date is left out. Taking off
    // another 86,400,000 ms moves it to the day before, and the date appears. U+202F is the narrow
    // no-break space before PM.
    previous.startedAtUnixMs = std::uint64_t(1'700'000'000 - 3600) * 1000;
    EXPECT_EQ(ScanTexts::lastScan(previous, context), "Last scan: 9:13\u202fPM");
    previous.startedAtUnixMs -= 86'400'000;
    EXPECT_EQ(ScanTexts::lastScan(previous, context), "Last scan: Nov 13, 2023, 9:13\u202fPM");
}

// A scan under way, shown by both progress views.
struct Scanning
{
    // Starts the scan in its constructor, so that it is already under way when the members
    // declared after the rig are built.
    struct Started : test::OverviewRig
    {
        Started()
        {
            loadNoReport();
            model.scan().scan();
            run();
        }
    };

    Scanning()
    {
        // Both views are shown because isVisible() is false for any child of a hidden window,
        // which would make the check for the last scan's line pass for the wrong reason.
        panel.show();
        line.show();
    }

    // The order of these members matters: the rig is built first and destroyed last, and both
    // views refer to its scan store and clock.
    Started rig;
    ScanningView panel { rig.model.scan(), rig.clock, std::nullopt };
    ScanProgressLine line { rig.model.scan(), rig.clock };
};

TEST(ScanProgressViews, ShowTheLatestEventAndRedrawAtMostOncePerBurst)
{
    Scanning s;
    test::OverviewRig &rig = s.rig;
    ScanningView &panel = s.panel;
    ScanProgressLine &line = s.line;
    EXPECT_EQ(panel.phase()->text(), QStringLiteral("Reading folders…"));
    EXPECT_FALSE(panel.lastScan()->isVisible()) << "no earlier report";
    EXPECT_TRUE(line.elapsed()->text().endsWith(QStringLiteral("0:00")));

    // A burst of events, as a scan of many small folders sends them.
    const auto request = rig.engine.last("scan");
    // Counted from here, so redraws made while the views were being set up do not use up the
    // allowance.
    const int before = panel.redraws();
    for (int i = 1; i <= 500; ++i)
        rig.engine.progress(request, { { "phase", "walking" }, { "files_seen", i }, { "directories_read", 7 } });
    // The last event differs in phase and file count from the 500 before it, so the test can tell
    // whether the views ended on it or on an earlier one.
    rig.engine.progress(request, { { "phase", "summarizing" }, { "files_seen", 501 }, { "directories_read", 7 } });
    rig.run();
    EXPECT_LE(panel.redraws() - before, 1) << "the burst arrived within one interval";

    // The redraw for the last event may come after the burst is over, so the test waits for it. A
    // throttle that simply dropped events within its interval would stay on the walking phase.
    const bool caughtUp = rig.settle([&] { return line.phase()->text() == QStringLiteral("Summarizing…"); });
    EXPECT_TRUE(caughtUp) << "the last event is always shown";
    EXPECT_EQ(line.counters()->text(),
              QString::fromStdString(ScanTexts::counters(rig.model.scan().progress().latest())));
    EXPECT_TRUE(rig.settle([&] { return panel.phase()->text() == QStringLiteral("Summarizing…"); }));
    // Three redraws at most for 501 events, the catching up included.
    EXPECT_LE(panel.redraws() - before, 3);

    // No event is sent after the clock moves, so the line has to refresh its elapsed time by
    // itself; 65 s reads 1:05.
    rig.clock.advance(65s);
    EXPECT_TRUE(rig.settle([&] { return line.elapsed()->text() == QStringLiteral("1:05"); }))
        << "the clock runs between events";
}

TEST(ScanProgressViews, ScreenReadersHearTheFiguresAtMostEveryFewSeconds)
{
    Scanning s;
    test::OverviewRig &rig = s.rig;
    // Asks through the accessibility interface, the way a screen reader does, so it sees the name
    // that is announced and not the label's text.
    const auto nameOf = [](QLabel *label) {
        return QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
    };
    const std::pair<const char *, QLabel *> lines[] = { { "panel", s.panel.progressLine() },
                                                        { "counters", s.line.counters() },
                                                        { "elapsed", s.line.elapsed() } };
    for (const auto &[what, label] : lines)
        EXPECT_EQ(nameOf(label), label->text()) << what << ": named as shown from the start";

    // A second later, with more found: the texts move on, the names stay.
    const auto request = rig.engine.last("scan");
    rig.clock.advance(1s);
    rig.engine.progress(request, { { "phase", "walking" }, { "files_seen", 40 }, { "directories_read", 3 } });
    // Both waits come before the comparison: until the texts have moved on they still equal the
    // names, and the check for a difference would fail.
    ASSERT_TRUE(rig.settle([&] { return s.line.elapsed()->text() == QStringLiteral("0:01"); }));
    ASSERT_TRUE(rig.settle([&] { return s.panel.progressLine()->text().startsWith(QStringLiteral("3 folders")); }));
    for (const auto &[what, label] : lines)
        EXPECT_NE(nameOf(label), label->text()) << what << ": no name change at every change of the text";

    // Once the interval is over the names catch up.
    rig.clock.advance(ThrottledName::kInterval);
    for (const auto &[what, label] : lines)
        EXPECT_TRUE(rig.settle([&, label = label] { return nameOf(label) == label->text(); })) << what;
}

// What screen readers hear of a scan: each phase once, the first included, then its end with what it found.
TEST(ScanAnnouncements, EachPhaseOnceThenTheEndWithItsTotals)
{
    test::OverviewRig rig;
    rig.loadNoReport();
    QWidget window;
    ScanAnnouncements announcements(rig.model.scan(), &window);
    window.show();
    Announcer *announcer = announcements.announcer();
    QStringList heard;
    // Records what the announcer says by watching it being shown: each Show event adds the text it
    // has at that moment, so the text has to be set before the announcer appears.
    struct Heard : QObject
    {
        Announcer *announcer;
        QStringList &heard;
        Heard(Announcer *a, QStringList &h)
            : announcer(a)
            , heard(h)
        { }
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                heard << announcer->text();
            // Returning false lets the event go on to the announcer, so listening does not change
            // how it behaves.
            return false;
        }
    } listener(announcer, heard);
    announcer->installEventFilter(&listener);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(announcer)->state().invisible) << "nothing said yet";

    rig.model.scan().scan();
    rig.run();
    const auto request = rig.engine.last("scan");
    // Five events but three phases. "Reading folders…" is already due when the scan starts, so the
    // walking events must not repeat it.
    for (const char *phase : { "walking", "walking", "summarizing", "summarizing", "saving" })
        rig.engine.progress(request, { { "phase", phase }, { "files_seen", 2 } });
    rig.run();
    EXPECT_EQ(heard, (QStringList { "Reading folders…", "Summarizing…", "Saving…" }));

    rig.engine.answer(request, test::engineLine("scan-report.json"));
    rig.run();
    ASSERT_EQ(heard.size(), 4);
    // The totals come from the final report: the events only ever mentioned 2 files, while the
    // report has 384,757.
    EXPECT_EQ(heard.back(),
              QStringLiteral("Scan finished: 384,757 files, %1.").arg(qtText(Format::bytes(18'475'208'704))));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(announcer)->text(QAccessible::Name), heard.back());

    // A scan the user stops says so.
    rig.model.scan().scan();
    rig.run();
    rig.engine.finish(rig.engine.last("scan"), "cancelled");
    rig.run();
    // Skips the four texts of the first scan. The first phase is heard again although this scan
    // sent no event, so what has been said is remembered per scan, and a cancelled scan gives no
    // totals.
    EXPECT_EQ(heard.mid(4), (QStringList { "Reading folders…", "Scan stopped." }));
}

} // namespace
