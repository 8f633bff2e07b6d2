#include "tests/Disk_Sorvik_Monitor/tray/TrayFixture.h"

#include "SorvikWidgetViews/pages/MenuBarPanel.h"

#include "Disk_Sorvik_Monitor/tray/PanelPlacement.h"
#include "SorvikUI/accessibility/Announcer.h"
#include "shared/settings/SharedSettingsNotices.h"
#include "tests/support/Contrast.h"
#include "tests/support/ScreenReaderWindows.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace sorvik;
using namespace sorvik::test;
using namespace std::chrono_literals;

namespace {

using Outcome = platform::EjectResult::Outcome;

MountedVolume stick(const std::string &id = "/media/ann/STICK")
{
    return MountedVolume { id, "STICK", 64'000'000'000, 20'000'000'000, false, true };
}

class TrayTest : public TrayFixture
{
};

} // namespace

TEST_F(TrayTest, RefreshesAtTheRateOfWhatIsOnScreen)
{
    launch();
    EXPECT_TRUE(tray.visible);
    EXPECT_EQ(c().timerInterval(), 10s);

    open();
    EXPECT_EQ(c().timerInterval(), 3s);
    c().selectTab(MenuBarTab::activity);
    EXPECT_EQ(c().timerInterval(), 2s);
    c().closePanel();
    EXPECT_EQ(c().timerInterval(), 10s);

    // Each change of rate starts with a refresh at once; the timer then keeps its pace.
    const int before = sampler.capacityReads;
    open();
    EXPECT_EQ(c().timerInterval(), 2s);
    EXPECT_GT(sampler.capacityReads, before);
    c().closePanel();
    const int closed = sampler.capacityReads;
    executor.advance(30s);
    EXPECT_EQ(sampler.capacityReads, closed + 3);

    // A graph in the icon keeps the fast pace whatever the panel does, and the timer is never replaced.
    c().selectTab(MenuBarTab::overview);
    postSettings(true, MenuBarContent::activity);
    EXPECT_EQ(c().timerInterval(), 2s);
    const int graph = sampler.capacityReads;
    open();
    c().selectTab(MenuBarTab::history);
    c().closePanel();
    EXPECT_EQ(c().timerInterval(), 2s);
    executor.advance(2s);
    EXPECT_EQ(sampler.capacityReads, graph + 2); // the opening's own read, then one tick

    // Sleeping screens and an inactive session stop it; each return starts it with a refresh.
    const std::pair<void (MenuBarController::*)(), void (MenuBarController::*)()> pauses[] = {
        { &MenuBarController::screensDidSleep, &MenuBarController::screensDidWake },
        { &MenuBarController::sessionDidResignActive, &MenuBarController::sessionDidBecomeActive },
    };
    for (const auto &[pause, resume] : pauses) {
        open();
        (c().*pause)();
        EXPECT_FALSE(c().isPanelVisible());
        EXPECT_EQ(c().timerInterval(), std::nullopt);
        const int paused = sampler.capacityReads;
        executor.advance(20s);
        EXPECT_EQ(sampler.capacityReads, paused);
        (c().*resume)();
        EXPECT_EQ(c().timerInterval(), 2s);
        EXPECT_EQ(sampler.capacityReads, paused + 1);
    }

    // Hidden, nothing runs.
    postSettings(false, MenuBarContent::activity);
    EXPECT_FALSE(tray.visible);
    EXPECT_EQ(c().timerInterval(), std::nullopt);
}

TEST_F(TrayTest, TheIconIsRedrawnOnlyWhenWhatItShowsChanges)
{
    defaults.set(MenuBarSettings::contentKey, std::string("free"));
    launch();
    // No capacity yet: the dash in the icon, the bare name as the tooltip, and never low.
    EXPECT_EQ(tray.tip, "Disk Sorvik");
    EXPECT_FALSE(c().isLow());
    EXPECT_EQ(tray.icons, 1);

    sampler.startup = VolumeCapacity { "Computer", 500'000'000'000, 250'000'000'000, std::nullopt };
    executor.advance(10s);
    EXPECT_EQ(tray.tip, "Disk Sorvik: 50% used, 250 GB free of 500 GB");
    EXPECT_EQ(tray.icons, 2);
    executor.advance(30s);
    EXPECT_EQ(tray.icons, 2);

    // Turning low redraws once; staying low with the same figure draws nothing new.
    sampler.startup->freeBytes = 25'000'000'000;
    executor.advance(10s);
    EXPECT_TRUE(c().isLow());
    EXPECT_EQ(tray.icons, 3);
    executor.advance(30s);
    EXPECT_EQ(tray.icons, 3);

    // More free than total: nothing counts as used.
    sampler.startup = VolumeCapacity { "Computer", 100, 200, std::nullopt };
    executor.advance(10s);
    EXPECT_TRUE(tray.tip.startsWith("Disk Sorvik: 0% used, ")) << tray.tip.toStdString();

    // A total of 0 is never low.
    sampler.startup = VolumeCapacity { "Computer", 0, 0, std::nullopt };
    executor.advance(10s);
    EXPECT_FALSE(c().isLow());

    // The graph is drawn anew on every refresh, and the tooltip gains the rates once two readings exist.
    sampler.startup = VolumeCapacity { "Computer", 500'000'000'000, 250'000'000'000, std::nullopt };
    postSettings(true, MenuBarContent::activity);
    const int graph = tray.icons;
    executor.advance(2s);
    executor.advance(2s);
    EXPECT_EQ(tray.icons, graph + 2);
    EXPECT_EQ(tray.tip, "Disk Sorvik: 50% used, 250 GB free of 500 GB\nReading 3 MB/s, writing 1 MB/s");
}

TEST_F(TrayTest, TwoRefreshesWithinASecondTakeOneCounterReading)
{
    defaults.set(MenuBarSettings::contentKey, std::string("percentAndActivity"));
    launch();
    const int reads = sampler.counterReads;
    c().refresh();
    c().refresh();
    EXPECT_EQ(sampler.counterReads, reads);
    executor.advance(2s);
    EXPECT_EQ(sampler.counterReads, reads + 1);
    EXPECT_EQ(c().rates().rates.size(), 1u);
}

TEST_F(TrayTest, FollowsTheSharedSettingsAndHidesItself)
{
    launch();
    std::vector<MenuBarSettings> notices;
    SharedSettingsNotices::observeMenuBar(center, [&](const MenuBarSettings &s) { notices.push_back(s); });

    // Equal settings change nothing; a notice without its content is ignored.
    postSettings(true, MenuBarContent::percent);
    PropertyDictionary hiddenOnly;
    hiddenOnly.emplace(std::string(MenuBarSettings::hiddenKey), PropertyValue(true));
    center.post(MenuBarSettings::changed, hiddenOnly);
    center.postWithoutPayload(MenuBarSettings::changed);
    EXPECT_TRUE(tray.visible);
    EXPECT_FALSE(defaults.value(MenuBarSettings::hiddenKey));

    postSettings(true, MenuBarContent::free);
    EXPECT_EQ(c().settings().content, MenuBarContent::free);
    EXPECT_EQ(MenuBarSettings::read(defaults).content, MenuBarContent::free);

    // Hiding from another program closes the panel.
    open();
    postSettings(false, MenuBarContent::free);
    EXPECT_FALSE(tray.visible);
    EXPECT_FALSE(c().isPanelVisible());
    postSettings(true, MenuBarContent::free);
    EXPECT_TRUE(tray.visible);

    // The panel's hide writes the setting and tells everyone, even when already hidden.
    notices.clear();
    open();
    c().actions().hide();
    EXPECT_FALSE(tray.visible);
    EXPECT_FALSE(c().isPanelVisible());
    EXPECT_FALSE(MenuBarSettings::read(defaults).isShown);
    c().hideFromMenuBar();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1], (MenuBarSettings { false, MenuBarContent::free }));
    // Hidden, a click on a stale icon opens nothing.
    open();
    EXPECT_FALSE(c().isPanelVisible());
}

TEST_F(TrayTest, ThePanelShowsWhatTheMonitorWroteWithoutReadingItBack)
{
    launch();
    open();
    c().selectTab(MenuBarTab::activity);
    // The monitor hands its reader the records it has written; the file holds something else here,
    // so a panel that read the file back would show that.
    ASSERT_FALSE(files->write(WidgetSample::activity(clock.now() - 120s)));
    DailyActivity daily;
    daily.days = { { calendar.dayKey(clock.now()), 1, 2 } };
    reader->publish(WidgetSample::activity(clock.now()));
    reader->publish(daily);
    executor.runUntilIdle();
    EXPECT_EQ(c().panelState().activity, WidgetSample::activity(clock.now()));
    ASSERT_FALSE(c().panelState().days.empty());
    EXPECT_EQ(c().panelState().days.back().day, calendar.dayKey(clock.now()));

    // The Activity tab's next refresh looks at the files again, and passes over the version written.
    executor.advance(2s);
    EXPECT_EQ(c().panelState().activity, WidgetSample::activity(clock.now() - 2s));
}

TEST_F(TrayTest, ThePanelShowsTheContainerAndTheStoredChoices)
{
    writeSummary(30s, 30s);
    ASSERT_FALSE(files->write(WidgetSample::history(clock.now(), 300'000'000'000)));
    menubartab::write(MenuBarTab::history, defaults);
    menubaractivityrange::write(MenuBarActivityRange::hour, defaults);
    mounted = { stick() };
    sampler.startup = VolumeCapacity { "Computer", 500'000'000'000, 250'000'000'000, std::nullopt };
    launch();

    open();
    const MenuBarPanelState state = c().panelState();
    ASSERT_TRUE(state.summary);
    EXPECT_EQ(state.summary->scannedAt, clock.now() - 30s);
    ASSERT_TRUE(state.history);
    EXPECT_EQ(state.history->volume.usedBytes, 300'000'000'000u);
    EXPECT_EQ(state.capacity, sampler.startup);
    EXPECT_EQ(state.volumes, mounted);
    EXPECT_EQ(state.tab, MenuBarTab::history);
    EXPECT_EQ(state.activityRange, MenuBarActivityRange::hour);
    EXPECT_FALSE(state.updating);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(state.maxHeight, std::min(screen.height() - 24, 640));
    // The window holds a panel of that state.
    ASSERT_NE(c().panelWindow()->panel(), nullptr);
    EXPECT_EQ(c().panelWindow()->size(), c().panelWindow()->panel()->size());

    // Unticked categories last until the panel closes.
    c().actions().toggle("developer");
    EXPECT_EQ(c().panelState().skipped, std::set<std::string> { "developer" });
    c().actions().toggle("developer");
    c().actions().toggle("logs");
    c().closePanel();
    open();
    EXPECT_TRUE(c().panelState().skipped.empty());

    // Without a container the panel shows its empty states.
    files.reset();
    launch();
    open();
    EXPECT_FALSE(c().panelState().summary);
    EXPECT_FALSE(c().panelState().history);
}

TEST_F(TrayTest, OpeningAsksARunningAppForAScanOnlyWhenTheSummaryIsStale)
{
    struct Case
    {
        std::optional<std::chrono::seconds> scannedAgo;
        std::chrono::seconds writtenAgo;
        bool asks;
    };
    const Case cases[] = {
        { 30s, 30s, false }, // fresh
        { 600s, 20s, false }, // an old scan, but the file was just written
        { 600s, 600s, true }, { 61s, 61s, true }, { std::nullopt, 0s, true }, // never scanned
    };
    for (const Case &test : cases) {
        std::filesystem::remove_all(files->directory);
        if (test.scannedAgo)
            writeSummary(*test.scannedAgo, test.writtenAgo);
        links.sent.clear();
        launch();
        open();
        EXPECT_EQ(links.sent.size(), test.asks ? 1u : 0u) << test.writtenAgo.count();
        EXPECT_EQ(c().panelState().updating, test.asks);
        if (test.asks) {
            EXPECT_EQ(links.sent.front(), "disksorvik://scan?background=1&refresh=1");
        }
        EXPECT_TRUE(links.opened.empty());
        c().closePanel();
        if (!test.asks)
            continue;
        // Reopening within a minute asks again only after the minute.
        executor.advance(59s);
        open();
        EXPECT_EQ(links.sent.size(), 1u);
        c().closePanel();
        executor.advance(1s);
        open();
        EXPECT_EQ(links.sent.size(), 2u);
        c().closePanel();
    }
}

TEST_F(TrayTest, TheUpdatingStateEndsWithANewSummaryOrAfterThreeMinutes)
{
    writeSummary(600s, 600s);
    launch();
    open();
    ASSERT_TRUE(c().panelState().updating);

    // The same scan date keeps it; a newer one ends it at the next refresh.
    executor.advance(3s);
    writeSummary(603s, 0s);
    executor.advance(3s);
    EXPECT_TRUE(c().panelState().updating);
    writeSummary(0s, 0s);
    executor.advance(3s);
    EXPECT_FALSE(c().panelState().updating);

    // With no answer at all, three minutes end it.
    std::filesystem::remove_all(files->directory);
    executor.advance(60s);
    c().closePanel();
    open();
    ASSERT_TRUE(c().panelState().updating);
    executor.advance(177s);
    EXPECT_TRUE(c().panelState().updating);
    executor.advance(3s);
    EXPECT_FALSE(c().panelState().updating);
}

TEST_F(TrayTest, AScanRequestTheAppCannotTakeIsDropped)
{
    links.appOpens = false;
    launch();
    open();
    EXPECT_EQ(links.sent.size(), 1u);
    executor.runUntilIdle();
    EXPECT_FALSE(c().panelState().updating);
    EXPECT_TRUE(links.opened.empty());
    // The minute's spacing counts from the failed attempt.
    c().closePanel();
    open();
    EXPECT_EQ(links.sent.size(), 1u);
}

TEST_F(TrayTest, EachActionLeadsIntoTheAppAndClosesThePanel)
{
    launch();
    struct Case
    {
        const char *name;
        std::function<void(MenuBarController &)> act;
        const char *link;
    };
    const Case cases[] = {
        { "clean two",
          [](MenuBarController &c) {
              c.actions().clean({ "logs", "developer" });
          },
          "disksorvik://clean?skip=developer,logs" },
        { "clean all", [](MenuBarController &c) { c.actions().clean({}); }, "disksorvik://clean" },
        { "open", [](MenuBarController &c) { c.actions().open(); }, "disksorvik://overview" },
        { "open on activity",
          [](MenuBarController &c) {
              c.selectTab(MenuBarTab::activity);
              c.actions().open();
          },
          "disksorvik://activity" },
        { "settings", [](MenuBarController &c) { c.actions().settings(); }, "disksorvik://settings" },
        { "trash", [](MenuBarController &c) { c.actions().trash(); }, "disksorvik://trash" },
        { "optimize", [](MenuBarController &c) { c.actions().optimize(); }, "disksorvik://optimize" },
        { "scan", [](MenuBarController &c) { c.actions().scan(); }, "disksorvik://scan" },
    };
    for (const Case &test : cases) {
        c().selectTab(MenuBarTab::overview);
        open();
        links.opened.clear();
        test.act(c());
        EXPECT_EQ(links.opened, std::vector<std::string> { test.link }) << test.name;
        EXPECT_FALSE(c().isPanelVisible()) << test.name;
    }

    open();
    c().actions().activityMonitor();
    EXPECT_EQ(systemMonitorsOpened, 1);
    EXPECT_FALSE(c().isPanelVisible());

    // The icon's own menu: open, scan and quit.
    ASSERT_EQ(tray.menu, &c().contextMenu());
    QStringList titles;
    for (QAction *action : tray.menu->actions()) {
        if (!action->isSeparator())
            titles << action->text();
    }
    EXPECT_EQ(titles, (QStringList { "Open Disk Sorvik", "Scan", "Quit" }));
    links.opened.clear();
    c().selectTab(MenuBarTab::activity);
    for (QAction *action : tray.menu->actions())
        action->trigger();
    EXPECT_EQ(links.opened, (std::vector<std::string> { "disksorvik://overview", "disksorvik://scan" }));
    EXPECT_EQ(quits, 1);

    // A left click on the icon opens and closes the panel.
    tray.activated();
    EXPECT_TRUE(c().isPanelVisible());
    ASSERT_TRUE(c().panelWindow());
    EXPECT_TRUE(c().panelWindow()->isVisible());
    tray.activated();
    EXPECT_FALSE(c().isPanelVisible());
}

TEST_F(TrayTest, TabsAndTheRangeAreStoredAndTheActivityTabMeasuresAnew)
{
    launch();
    open();
    c().actions().pickRange(MenuBarActivityRange::minute);
    EXPECT_FALSE(defaults.value(menubaractivityrange::defaultsKey));
    c().actions().pickRange(MenuBarActivityRange::hour);
    EXPECT_EQ(defaults.string(menubaractivityrange::defaultsKey), "hour");
    EXPECT_EQ(c().panelState().activityRange, MenuBarActivityRange::hour);

    // The Activity tab samples the processes and the disk; its table starts empty each time.
    c().actions().select(MenuBarTab::activity);
    EXPECT_EQ(defaults.string(menubartab::defaultsKey), "activity");
    EXPECT_EQ(c().panelState().tab, MenuBarTab::activity);
    EXPECT_TRUE(c().panelState().appsMeasuring);
    EXPECT_EQ(sampler.processReads, 1);
    executor.advance(2s);
    executor.advance(2s);
    EXPECT_EQ(sampler.processReads, 3);
    EXPECT_FALSE(c().panelState().appsMeasuring);
    EXPECT_EQ(c().panelState().rates.size(), 2u);
    c().closePanel();
    open();
    EXPECT_TRUE(c().panelState().appsMeasuring);
    // With only a number in the icon, the rates start over too.
    EXPECT_TRUE(c().panelState().rates.empty());

    c().actions().select(MenuBarTab::clean);
    const int reads = sampler.processReads;
    executor.advance(9s);
    EXPECT_EQ(sampler.processReads, reads);
    EXPECT_EQ(c().timerInterval(), 3s);
}

TEST_F(TrayTest, TabShortcutsOfThePanel)
{
    launch();
    open();
    PanelWindow *window = c().panelWindow();
    ASSERT_TRUE(window);
    QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(c().panelState().tab, MenuBarTab::activity);
    QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(window, Qt::Key_3, Qt::AltModifier);
    EXPECT_EQ(c().panelState().tab, MenuBarTab::activity);
    EXPECT_TRUE(c().isPanelVisible());
}

// The panel is a window screen readers list, named, with the keyboard inside; it closes as a menu
// does, a new window at each opening, and a closed one leaves the accessibility tree.
TEST_F(TrayTest, ThePanelIsANamedWindowScreenReadersSeeThatClosesAsAMenuDoes)
{
    // Where the desktop's tray shows the icon: a press there reaches the tray, which would open the
    // panel again, as Qt's own tray icon does on a press.
    struct Icon : QWidget
    {
        std::function<void()> pressed;
        void mousePressEvent(QMouseEvent *) override { pressed(); }
    } icon;
    icon.setWindowFlags(Qt::FramelessWindowHint);
    icon.setGeometry(600, 4, 24, 24);
    icon.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&icon));
    tray.place = QRect(icon.mapToGlobal(QPoint(0, 0)), icon.size());
    QWidget elsewhere;
    elsewhere.setGeometry(100, 500, 80, 40);
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    launch();
    icon.pressed = tray.activated;

    const std::pair<const char *, std::function<void(PanelWindow *)>> ways[] = {
        { "Escape",
          [](PanelWindow *) {
              QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
          } },
        { "press outside",
          [&](PanelWindow *) {
              QTest::mouseClick(&elsewhere, Qt::LeftButton);
          } },
        { "press on the icon",
          [&](PanelWindow *) {
              QTest::mouseClick(&icon, Qt::LeftButton);
          } },
        { "monitor loses the keyboard",
          [](PanelWindow *) {
              QEvent deactivate(QEvent::ApplicationDeactivate);
              QCoreApplication::sendEvent(qApp, &deactivate);
          } },
    };
    for (const auto &[way, close] : ways) {
        SCOPED_TRACE(way);
        tray.activated();
        executor.runUntilIdle();
        const QPointer<PanelWindow> window = c().panelWindow();
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 10000));
        EXPECT_EQ(window->windowType(), Qt::Tool);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window.data());
        EXPECT_EQ(accessible->role(), QAccessible::Dialog);
        EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Disk Sorvik"));
        EXPECT_TRUE(screenReadersList(window));
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->window(), window.data()) << "the keyboard is in the panel";
        // Under the icon, as the placement puts it.
        EXPECT_EQ(window->pos(),
                  PanelPlacement::origin(tray.place, QGuiApplication::primaryScreen()->geometry(),
                                         QGuiApplication::primaryScreen()->availableGeometry(), window->size()));
        EXPECT_EQ(c().timerInterval(), 3s);

        close(window);
        EXPECT_FALSE(c().isPanelVisible()) << "and not opened again";
        EXPECT_EQ(c().panelWindow(), nullptr);
        EXPECT_EQ(c().timerInterval(), 10s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 10000)) << "gone from the tree";
    }
}

TEST_F(TrayTest, EjectNotesSayWhyAndAVanishedVolumeIsForgotten)
{
    struct Case
    {
        platform::EjectResult answer;
        std::optional<std::string> note;
        bool stillListed;
    };
    const Case cases[] = {
        { { Outcome::busy, "DeviceBusy" }, "Couldn't eject. It's in use.", true },
        { { Outcome::failed, "NotAuthorized" }, "Couldn't eject.", true },
        { { Outcome::ejected, {} }, std::nullopt, false },
    };
    for (const Case &test : cases) {
        mounted = { stick() };
        launch();
        open();
        ejector.answers = { test.answer };
        if (!test.stillListed)
            mounted.clear(); // the system drops it once ejected
        const auto calls = ejector.callCount();
        c().actions().eject(stick());
        c().actions().eject(stick()); // a second click while it runs does nothing
        EXPECT_EQ(c().panelState().ejecting, std::set<std::string> { stick().id });
        ASSERT_TRUE(waitUntil(executor, [&] { return c().panelState().ejecting.empty(); }));
        EXPECT_EQ(ejector.callCount(), calls + 1);
        const auto notes = c().panelState().ejectNotes;
        if (test.note) {
            EXPECT_EQ(notes, (std::map<std::string, std::string> { { stick().id, *test.note } }));
        } else {
            EXPECT_TRUE(notes.empty());
        }
        EXPECT_EQ(c().panelState().volumes.size(), test.stillListed ? 1u : 0u);
    }

    // Unmounted elsewhere while its note shows: the volume, its note and its mark go.
    mounted = { stick(), stick("/media/ann/OTHER") };
    launch();
    open();
    ejector.answers = { { Outcome::busy, {} } };
    c().startEject(stick());
    ASSERT_TRUE(waitUntil(executor, [&] { return !c().panelState().ejectNotes.empty(); }));
    c().startEject(stick("/media/ann/OTHER"));
    mounted = {};
    c().volumesChanged();
    const MenuBarPanelState state = c().panelState();
    EXPECT_TRUE(state.volumes.empty());
    EXPECT_TRUE(state.ejectNotes.empty());
    EXPECT_TRUE(state.ejecting.empty());
    ASSERT_TRUE(waitUntil(executor, [&] { return ejector.callCount() == 5; }));
}

TEST_F(TrayTest, AFailedEjectIsAnnouncedToScreenReaders)
{
    const std::pair<Outcome, const char *> cases[] = {
        { Outcome::busy, "Couldn't eject. It's in use." },
        { Outcome::failed, "Couldn't eject." },
        { Outcome::ejected, "" },
    };
    for (const auto &[outcome, announced] : cases) {
        SCOPED_TRACE(announced);
        mounted = { stick() };
        launch();
        open();
        ejector.answers = { { outcome, {} } };
        c().startEject(stick());
        ASSERT_TRUE(waitUntil(executor, [&] { return c().panelState().ejecting.empty(); }));
        PanelWindow *window = c().panelWindow();
        ASSERT_TRUE(window);
        Announcer *announcer = window->announcer();
        EXPECT_EQ(announcer->text(), QString::fromUtf8(announced));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(announcer);
        EXPECT_EQ(accessible->role(), QAccessible::Notification);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(announced));
        EXPECT_EQ(accessible->parent()->object(), window) << "in the panel's window, which readers see";
        if (outcome != Outcome::ejected) {
            EXPECT_FALSE(accessible->state().invisible) << "shown, so readers present it";
        }
        c().closePanel();
    }
}

TEST_F(TrayTest, ANoteExpiresOnlyItself)
{
    // Two failures 3 s apart: the first note's expiry at 4 s leaves the second one, with the same text
    // or another, and the second goes 4 s after it was shown.
    const std::pair<Outcome, Outcome> pairs[] = { { Outcome::busy, Outcome::busy },
                                                  { Outcome::busy, Outcome::failed } };
    for (const auto &[first, second] : pairs) {
        mounted = { stick() };
        launch();
        open();
        ejector.answers = { { first, {} }, { second, {} } };
        c().startEject(stick());
        ASSERT_TRUE(waitUntil(executor, [&] { return c().panelState().ejecting.empty(); }));
        executor.advance(3s);
        c().startEject(stick());
        EXPECT_TRUE(c().panelState().ejectNotes.empty()); // a new eject clears the old note
        ASSERT_TRUE(waitUntil(executor, [&] { return c().panelState().ejecting.empty(); }));
        const std::string shown = c().panelState().ejectNotes.at(stick().id);
        executor.advance(1s); // 4 s after the first
        EXPECT_EQ(c().panelState().ejectNotes.at(stick().id), shown);
        executor.advance(2s);
        EXPECT_EQ(c().panelState().ejectNotes.count(stick().id), 1u);
        executor.advance(1s); // 4 s after the second
        EXPECT_TRUE(c().panelState().ejectNotes.empty());
    }
}

TEST_F(TrayTest, WithoutATrayItSaysSoOnceAndGoesOn)
{
    LogCapture log;
    tray.available = false;
    launch();
    postSettings(false, MenuBarContent::percent);
    postSettings(true, MenuBarContent::percent);
    EXPECT_EQ(log.count("No tray"), 1);
    EXPECT_EQ(c().timerInterval(), 10s);
}

TEST_F(TrayTest, TheAppearanceIsReadAtEveryOpeningAndFollowed)
{
    launch();
    const std::pair<AppearanceSetting, Look> looks[] = { { AppearanceSetting::dark, Look::dark },
                                                         { AppearanceSetting::light, Look::light } };
    for (const auto &[setting, look] : looks) {
        appearance = setting;
        open();
        EXPECT_EQ(c().panelWindow()->panel()->look(), look);
        c().closePanel();
    }
    open();
    center.post(appearancesetting::changed, appearancesetting::userInfo(AppearanceSetting::dark));
    EXPECT_EQ(c().panelWindow()->panel()->look(), Look::dark);
}

namespace {

// The share of the icon's drawn pixels that, laid on the tray, stand out from it by 3:1 or more.
double readableShare(const QImage &icon, const QColor &tray)
{
    const QImage image = icon.convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    int readable = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alphaF() < 0.5)
                continue;
            ++drawn;
            const double a = c.alphaF();
            const QColor shown = QColor::fromRgbF(float(c.redF() * a + tray.redF() * (1 - a)),
                                                  float(c.greenF() * a + tray.greenF() * (1 - a)),
                                                  float(c.blueF() * a + tray.blueF() * (1 - a)));
            readable += contrastRatio(shown, tray) >= 3;
        }
    }
    return drawn < 12 ? 0 : double(readable) / drawn;
}

} // namespace

// Without the desktop's word on its look, the icon reads on a light tray (a stand-alone tray's
// default grey, or a near-white panel) and on a dark one alike: its text on a plate that stands out
// from both; with it, in the ink of that look.
TEST_F(TrayTest, TheIconReadsOnLightAndDarkTrays)
{
    const QColor lightTray(0xDC, 0xDA, 0xD5);
    const QColor whiteTray(0xF2, 0xF2, 0xF2);
    const QColor darkTray(0x2E, 0x34, 0x36);
    sampler.startup = VolumeCapacity { "Computer", 500'000'000'000, 153'000'000'000, std::nullopt };
    for (const MenuBarContent content : { MenuBarContent::percent, MenuBarContent::free, MenuBarContent::activity }) {
        defaults.set(MenuBarSettings::contentKey, std::string(menubarcontent::rawValue(content)));
        launch();
        executor.advance(2s);
        executor.advance(2s);
        const QImage unknown = tray.icon.pixmap(22).toImage();
        // The plate stands out from a light tray; the ink from the plate, and so from a dark tray.
        EXPECT_GE(readableShare(unknown, lightTray), 0.5) << int(content);
        EXPECT_GE(readableShare(unknown, whiteTray), 0.5) << int(content);
        const QColor plate = unknown.pixelColor(1, unknown.height() / 2);
        EXPECT_GE(readableShare(unknown, plate), 0.03) << int(content);
        EXPECT_GE(readableShare(unknown, darkTray), 0.03) << int(content);
        c().setTrayLook(Look::light);
        EXPECT_GE(readableShare(tray.icon.pixmap(22).toImage(), lightTray), 0.25) << int(content);
        c().setTrayLook(Look::dark);
        EXPECT_GE(readableShare(tray.icon.pixmap(22).toImage(), darkTray), 0.25) << int(content);
    }
}

// The panel's refreshes leave a scrolled page where it is: a refresh that changes nothing shown keeps
// the same panel, and one with new figures keeps the scroll position.
TEST_F(TrayTest, RefreshesKeepThePanelWhereTheUserScrolled)
{
    WidgetSummary summary = WidgetSample::summary(clock.now());
    summary.scannedAt = clock.now() - 30s;
    summary.cleanCategories.emplace();
    for (int i = 0; i < 30; ++i)
        summary.cleanCategories->push_back({ "extra" + std::to_string(i),
                                             "Extra " + std::to_string(i),
                                             1'000'000u * unsigned(i + 1),
                                             3,
                                             { "a", "b" },
                                             0 });
    summary.safeCount += 30;
    ASSERT_FALSE(files->write(summary));
    menubartab::write(MenuBarTab::clean, defaults);
    sampler.startup = VolumeCapacity { "Computer", 500'000'000'000, 250'000'000'000, std::nullopt };
    launch();
    open();
    const QPointer<MenuBarPanel> shown = c().panelWindow()->panel();
    ASSERT_TRUE(shown);
    QScrollBar *bar = shown->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 200);
    bar->setValue(200);

    // The free space moves a little, which the Clean tab does not show.
    sampler.startup->freeBytes -= 4096;
    executor.advance(3s);
    executor.advance(3s);
    EXPECT_EQ(c().panelWindow()->panel(), shown.data());
    EXPECT_EQ(c().panelWindow()->panel()->scrollArea()->verticalScrollBar()->value(), 200);

    // Unticking a row builds the page anew, still scrolled where it was.
    c().actions().toggle("extra3");
    EXPECT_NE(c().panelWindow()->panel(), shown.data());
    EXPECT_EQ(c().panelWindow()->panel()->scrollArea()->verticalScrollBar()->value(), 200);
}

// Free space moves several times a second on a busy disk. The open panel stays the same panel (no
// repaint, no new objects for a screen reader) until a text or a drawn share it shows changes.
TEST_F(TrayTest, TheOpenPanelIsRebuiltOnlyWhenWhatItShowsChanges)
{
    ASSERT_FALSE(files->write(WidgetSample::summary(clock.now())));
    ASSERT_FALSE(files->write(WidgetSample::history(clock.now(), 250'000'000'000)));
    for (const MenuBarTab tab : { MenuBarTab::overview, MenuBarTab::history, MenuBarTab::clean }) {
        menubartab::write(tab, defaults);
        // "250 GB free", and a week's growth of "+12.4 GB", until the free space moves by 10 MB.
        sampler.startup = VolumeCapacity { "Computer", 500'000'000'000, 249'997'000'000, std::nullopt };
        launch();
        open();
        const QPointer<MenuBarPanel> shown = c().panelWindow()->panel();
        ASSERT_TRUE(shown) << int(tab);
        for (int i = 0; i < 5; ++i) {
            sampler.startup->freeBytes -= 100'000;
            executor.advance(3s);
        }
        EXPECT_EQ(c().panelWindow()->panel(), shown.data()) << int(tab);

        sampler.startup->freeBytes -= 20'000'000'000;
        executor.advance(3s);
        executor.advance(3s);
        if (tab == MenuBarTab::clean)
            EXPECT_EQ(c().panelWindow()->panel(), shown.data()) << "the Clean tab shows no free space";
        else
            EXPECT_NE(c().panelWindow()->panel(), shown.data()) << int(tab);
        // Each tab within a minute of its own.
        executor.advance(
            std::chrono::duration_cast<std::chrono::milliseconds>(60s - clock.now().time_since_epoch() % 60s));
    }
}
