// The menu bar: its menus and shortcuts, every item's enabled state as the stores change, and what each
// item does.

#include "tests/Disk_Sorvik/AppRig.h"
#include "tests/Disk_Sorvik/DesktopRecorder.h"
#include "tests/support/QtApplication.h"

#include "Disk_Sorvik/shell/AppCommands.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

// The menu bar over the scripted app model; the app has the Overview, Settings and CLI and Agents pages.
struct Commands : test::AppRig
{
    // Qt needs the application object before any widget, and commands() makes a QMenuBar.
    Commands() { test::ensureQtApplication<QApplication>(); }

    // Pages outside the three give an empty factory, which is how the commands learn that the app
    // lacks them. The factories that do exist return no widget: these tests need only their
    // presence.
    static PageLookup lookup()
    {
        return [](SidebarItem item) -> PageFactory {
            if (item != SidebarItem::overview && item != SidebarItem::settings && item != SidebarItem::cliAgents)
                return {};
            return [](PageContext &) -> QWidget * {
                return nullptr;
            };
        };
    }
    // Builds the menu on first use and returns the same one afterwards. A test that changes the
    // stores first checks the states the menu is built with; one that calls this first checks that
    // the items follow later changes.
    AppCommands &commands()
    {
        if (!bar)
            bar = std::make_unique<QMenuBar>();
        if (!m_commands)
            m_commands = std::make_unique<AppCommands>(bar.get(), model, "Computer", lookup(), desktop.actions(),
                                                       AppCommands::AppActions { [this] { ++acknowledgements; },
                                                                                 [this] {
                                                                                     ++quits;
                                                                                 } });
        return *m_commands;
    }
    // Loads a saved report without scanning. It is a folder's report, so Scan becomes available
    // but Edit Overview does not; scanDrive() gives the report that enables both.
    void loadReport()
    {
        engine.script("report", test::engineLine("report.json"));
        model.engine().start();
        model.scan().loadSaved();
        run();
    }
    // Finds an item by its shown title. The title goes through UTF-8 because many end in "…",
    // which is more than one byte.
    QAction &item(const char *title)
    {
        QAction *found = commands().action(QString::fromUtf8(title));
        EXPECT_NE(found, nullptr) << title;
        // Stands in for an item that was not found, so a chained call such as trigger() does
        // nothing instead of crashing. The test has already failed at that point.
        static QAction none;
        return found ? *found : none;
    }
    bool enabled(const char *title) { return item(title).isEnabled(); }
    // Runs a whole scan against the scripted engine and returns when the report is in. The engine
    // has to be started first, as Scan is off until then.
    void scanDrive()
    {
        engine.script("scan", test::engineLine("scan-report.json"));
        model.engine().start();
        model.scan().scan();
        run();
    }

    test::DesktopRecorder desktop;
    int acknowledgements = 0;
    int quits = 0;
    std::unique_ptr<QMenuBar> bar;
    std::unique_ptr<AppCommands> m_commands;

    ~Commands()
    {
        // The commands were built on the bar's raw pointer, so they go before it, and both go
        // before the model in the base.
        m_commands.reset();
        bar.reset();
    }
};

// Separators are listed as "—", so the grouping of the items is compared along with their order.
QStringList titles(const QMenu *menu)
{
    QStringList items;
    for (const QAction *action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return items;
}

} // namespace

TEST(AppCommands, MenusTheirItemsAndShortcuts)
{
    Commands t;
    AppCommands &commands = t.commands();
    EXPECT_EQ(titles(commands.appMenu()),
              (QStringList { "Check for Updates…", "Full Disk Access…", "Desktop Widget…", "Empty Trash…", "—",
                             "Settings…", "—", "Quit" }));
    // Every page is listed although the rig has only three of them: a page the app lacks disables
    // its item and does not remove it.
    EXPECT_EQ(titles(commands.viewMenu()),
              (QStringList { "Search", "Overview", "Large Files", "Apps", "DevTools", "AI Agents", "Duplicates",
                             "Optimize", "Activity", "Enclosing Folder", "Edit Overview", "—" }));
    EXPECT_EQ(titles(commands.scanMenu()), (QStringList { "Scan", "Stop", "—", "Computer", "Home", "Choose Folder…" }));
    EXPECT_EQ(titles(commands.helpMenu()),
              (QStringList { "Disk Sorvik Help", "Send Feedback…", "Command Line Reference", "—", "Privacy Policy",
                             "Support", "—", "Acknowledgements" }));

    // The page numbers count down the View menu from Overview: Overview is 1, Large Files 2, Apps
    // 3, and so on to Activity, which is 8.
    const std::pair<const char *, const char *> shortcuts[] = {
        { "Settings…", "Ctrl+," }, { "Quit", "Ctrl+Q" },         { "Search", "Ctrl+F" },
        { "Overview", "Ctrl+1" },  { "Activity", "Ctrl+8" },     { "Enclosing Folder", "Ctrl+Up" },
        { "Scan", "Ctrl+R" },      { "Stop", "Ctrl+." },         { "Choose Folder…", "Ctrl+O" },
        { "Apps", "Ctrl+3" },      { "Check for Updates…", "" },
    };
    for (const auto &[title, keys] : shortcuts)
        EXPECT_EQ(t.item(title).shortcut(), QKeySequence(QString::fromUtf8(keys))) << title;
    // Going up a folder also answers the keys file managers use.
    EXPECT_EQ(t.item("Enclosing Folder").shortcuts(),
              (QList<QKeySequence> { QKeySequence("Ctrl+Up"), QKeySequence("Alt+Up"), QKeySequence("Backspace") }));
    // No page of the View menu answers Ctrl+9 or Ctrl+0.
    for (const QAction *action : commands.viewMenu()->actions())
        EXPECT_FALSE(action->shortcut() == QKeySequence("Ctrl+9") || action->shortcut() == QKeySequence("Ctrl+0"));
}

TEST(AppCommands, EnabledStatesFollowTheStores)
{
    using Enabled = std::map<std::string, bool>;
    struct Case
    {
        const char *name;
        std::function<void(Commands &)> arrange;
        // Names only the items that matter to the case; items left out are not checked.
        Enabled expected;
    };
    // A scope can be picked before the engine is up, while Scan itself has to wait for it. Once a
    // scan or another job runs, the scope items are off too, so the scope cannot change under it.
    const Case cases[] = {
        { "engine starting, no report",
          [](Commands &) {},
          { { "Scan", false },
            { "Stop", false },
            { "Edit Overview", false },
            { "Computer", true },
            { "Home", true },
            { "Choose Folder…", true },
            { "Check for Updates…", true } } },
        { "folder scan loaded",
          [](Commands &t) { t.loadReport(); },
          { { "Scan", true }, { "Edit Overview", false }, { "Enclosing Folder", false } } },
        { "drive scanned",
          [](Commands &t) { t.scanDrive(); },
          { { "Scan", true }, { "Stop", false }, { "Edit Overview", true } } },
        { "scanning",
          [](Commands &t) {
              // No answer is scripted for the scan, so it is still running when run() returns.
              t.model.engine().start();
              t.model.scan().scan();
              t.run();
          },
          { { "Scan", false },
            { "Stop", true },
            { "Computer", false },
            { "Home", false },
            { "Choose Folder…", false },
            { "Edit Overview", false } } },
        { "a cleanup runs",
          [](Commands &t) {
              t.scanDrive();
              // Takes the job centre without any real cleanup. Stop stays off, because it ends a
              // scan and not other jobs.
              t.model.jobs().tryStart(JobCenter::Job::Cleanup);
          },
          { { "Scan", false }, { "Stop", false }, { "Home", false }, { "Edit Overview", false } } },
        { "engine stopped",
          [](Commands &t) {
              // Has to be set before start(), so that the engine fails while it starts.
              t.engineRefuses = true;
              t.model.engine().start();
              t.run();
          },
          { { "Scan", false } } },
        { "editing the overview",
          [](Commands &t) {
              t.scanDrive();
              // The overview is already being edited, so there is nothing left for the item to
              // begin.
              t.model.overviewLayout().beginEditing(false);
          },
          { { "Edit Overview", false } } },
        { "checking for updates",
          [](Commands &t) {
              // As with the scan above, no answer is scripted, so the check is still under way
              // when the item is looked at.
              t.model.updates().checkNow();
              t.run();
          },
          { { "Check for Updates…", false } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Commands t;
        // The menu exists before the stores change, so each expected state must reach its item by
        // way of the stores' signals.
        t.commands();
        c.arrange(t);
        for (const auto &[title, enabled] : c.expected)
            EXPECT_EQ(t.enabled(title.c_str()), enabled) << title;
    }
}

TEST(AppCommands, ItemsOfPagesTheAppLacksStayDisabled)
{
    Commands t;
    // The rig's pages: Overview, Settings and CLI and Agents.
    EXPECT_TRUE(t.enabled("Overview"));
    EXPECT_TRUE(t.enabled("Settings…"));
    // lookup() gives no factory for the pages of the first four. "Empty Trash…" also needs a scan
    // report, and none is loaded here.
    for (const char *title : { "Search", "Large Files", "Apps", "Activity", "Empty Trash…" })
        EXPECT_FALSE(t.enabled(title)) << title;
}

TEST(AppCommands, EnclosingFolderGoesUpOnTheOverviewOnly)
{
    Commands t;
    // The listing is made to name /home, the folder opened below, instead of the path in the
    // stored answer.
    t.engine.script("ls", test::with(test::engineLine("ls.json"), "/results/directory/path/display", "/home"));
    t.engine.script("findings", test::engineLine("findings.json"));
    t.engine.script("breakdown", test::engineLine("breakdown.json"));
    t.scanDrive();
    // The overview gets the finished report and its scope before a folder is opened in it.
    t.model.overview().refresh(t.model.scan().report(), t.model.scan().scope());
    t.model.overview().open("/home");
    t.run();
    // One step below the top, so there is exactly one folder to go up from.
    ASSERT_EQ(t.model.overview().trail().size(), 1u);
    EXPECT_TRUE(t.enabled("Enclosing Folder"));
    // The trail is still there, but the item is off because another page is shown.
    t.model.navigation().setSelection(SidebarItem::settings);
    EXPECT_FALSE(t.enabled("Enclosing Folder"));
    t.model.navigation().setSelection(SidebarItem::overview);
    // Nothing was opened again after coming back: the old trail makes the item work. A disabled
    // action ignores trigger(), so the empty trail below also proves that it was enabled.
    t.item("Enclosing Folder").trigger();
    t.run();
    EXPECT_TRUE(t.model.overview().trail().empty());
    // At the top there is nothing above, so the item is off on the overview as well.
    EXPECT_FALSE(t.enabled("Enclosing Folder"));
}

TEST(AppCommands, EachItemDoesItsOneThing)
{
    Commands t;
    t.commands();
    // Starts on another page each time, or arriving at the settings would prove nothing.
    t.model.navigation().setSelection(SidebarItem::overview);
    t.item("Settings…").trigger();
    EXPECT_EQ(t.model.navigation().selection(), SidebarItem::settings);

    t.model.navigation().setSelection(SidebarItem::overview);
    t.item("Check for Updates…").trigger();
    t.run();
    EXPECT_EQ(t.model.navigation().selection(), SidebarItem::settings);
    // The item both opens the settings page, where the result is shown, and starts a real check.
    EXPECT_EQ(t.engine.last("update").args, (std::vector<std::string> { "update", "--check" }));

    t.item("Overview").trigger();
    EXPECT_EQ(t.model.navigation().selection(), SidebarItem::overview);

    t.item("Full Disk Access…").trigger();
    EXPECT_TRUE(t.model.access().isSheetPresented());
    // Closes the sheet again so that the next item starts with none presented.
    t.model.access().setSheetPresented(false);
    t.item("Send Feedback…").trigger();
    EXPECT_TRUE(t.model.feedback().isPresented());
    t.model.feedback().setPresented(false);

    for (const char *link : { "Disk Sorvik Help", "Command Line Reference", "Privacy Policy", "Support" })
        t.item(link).trigger();
    EXPECT_EQ(t.desktop.opened,
              (QStringList { "https://disksorvik.qetra.com/docs", "https://disksorvik.qetra.com/docs/cli",
                             "https://disksorvik.qetra.com/privacy", "https://disksorvik.qetra.com/support" }));
    // Recorded as a call and not among the opened links, so it goes through an action of its own
    // on the desktop.
    t.item("Desktop Widget…").trigger();
    EXPECT_EQ(t.desktop.calls, QStringList { "widgets" });
    t.item("Acknowledgements").trigger();
    t.item("Quit").trigger();
    EXPECT_EQ(t.acknowledgements, 1);
    EXPECT_EQ(t.quits, 1);

    // Only now is the engine needed: "Scan" is off until it runs, and triggering a disabled item
    // does nothing.
    t.model.engine().start();
    t.run();
    t.item("Home").trigger();
    t.run();
    EXPECT_EQ(t.model.scan().scope(), ScanScope::home());
    EXPECT_EQ(t.engine.count("scan"), 0u); // picking a scope never scans by itself
    // The scan has no scripted answer and keeps running, which leaves "Stop" something to end.
    t.item("Scan").trigger();
    t.run();
    EXPECT_EQ(t.engine.count("scan"), 1u);
    t.item("Stop").trigger();
    t.run();
    // The request itself was cancelled, which is more than the page no longer showing a scan.
    EXPECT_TRUE(t.engine.last("scan").cancelled);
}

TEST(AppCommands, EditOverviewOpensTheOverviewInEditing)
{
    Commands t;
    // The item is off without the report of a scanned drive, and triggering it would then do
    // nothing.
    t.scanDrive();
    // Starts away from the overview, so that the item has to change the page as well as begin the
    // editing.
    t.model.navigation().setSelection(SidebarItem::settings);
    t.item("Edit Overview").trigger();
    EXPECT_EQ(t.model.navigation().selection(), SidebarItem::overview);
    EXPECT_TRUE(t.model.overviewLayout().isEditing());
}

TEST(AppCommands, EmptyTrashIsOffOnlyForATrashKnownToBeEmpty)
{
    // Without a listing, or after it failed, the item stays on: opening the review loads the Trash again.
    struct Case
    {
        const char *name;
        // No value means that the Trash is never asked for, which is different from an answer that
        // says the listing failed.
        std::optional<json::Json> answer;
        bool enabled;
    };
    // Only a listing with a count of 0 turns the item off; not knowing, for either reason, leaves
    // it on.
    const Case cases[] = {
        { "not listed yet", std::nullopt, true },
        { "listing failed", test::ScriptedEngine::line("empty-trash", "failed"), true },
        { "empty", test::with(test::engineLine("empty-trash-list.json"), "/results/count", 0), false },
        { "holds something", test::engineLine("empty-trash-list.json"), true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Commands t;
        t.commands();
        // True in every case: before a report is loaded the item is off, whatever is known of the
        // Trash.
        EXPECT_FALSE(t.enabled("Empty Trash…")) << "no scan report";
        t.loadReport();
        if (c.answer) {
            t.engine.script("empty-trash", *c.answer);
            t.model.trash().load();
            // The state of the item changes only when the answer has been delivered.
            t.run();
        }
        ASSERT_EQ(t.enabled("Empty Trash…"), c.enabled);
        // The steps below need an enabled item, so the empty Trash ends here.
        if (!c.enabled)
            continue;
        t.model.jobs().tryStart(JobCenter::Job::Cleanup);
        EXPECT_FALSE(t.enabled("Empty Trash…")) << "a job runs";
        // The job has to be given back, or the item would still be off when it is triggered.
        t.model.jobs().finish(JobCenter::Job::Cleanup);
        t.model.navigation().setSelection(SidebarItem::settings);
        t.item("Empty Trash…").trigger();
        EXPECT_EQ(t.model.navigation().selection(), SidebarItem::overview);
        // The item opens the review on the overview page, and it does so without a finished
        // listing too, as the first two cases show.
        EXPECT_TRUE(t.model.trash().isReviewing());
    }
}
