// The rows of the background monitor, the status item, the helper and Full Disk Access: every text, switch and
// enabled state comes from the stores, and every click goes to them.

#include "tests/Disk_Sorvik/settings/SettingsRig.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/ScreenReaderChoice.h"

#include "Disk_Sorvik/settings/AccessRow.h"
#include "Disk_Sorvik/settings/AdministratorTaskRows.h"
#include "Disk_Sorvik/settings/MenuBarRows.h"
#include "Disk_Sorvik/settings/MonitorRows.h"
#include "Disk_Sorvik/settings/SettingRow.h"
#include "Disk_Sorvik/settings/StatusLabel.h"
#include "SorvikKit/maintenance/MaintenanceStore.h"
#include "SorvikKit/monitor/MenuBarStore.h"
#include "SorvikKit/monitor/MonitorStore.h"
#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/controls/SwitchButton.h"
#include "SorvikUI/controls/TextLabel.h"

#include <QAccessible>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

// Plays the system's login item service with whatever the test sets. Registering and unregistering
// never change the reported status, so a test that expects a new status has to set it itself.
struct LoginItems final : MonitorService
{
    bool isSupported() const override { return supported; }
    MonitorStatus status() const override { return reported; }
    // An empty optional means success; a text is the system's reason for refusing.
    std::optional<std::string> registerItem() override { return failure; }
    std::optional<std::string> unregisterItem() override { return failure; }
    bool supported = true;
    MonitorStatus reported = MonitorStatus::enabled;
    std::optional<std::string> failure;
};

// The two row groups over a monitor store and a menu-bar store of their own.
struct Rows
{
    Rows() { test::ensureQtApplication<QApplication>(); }

    // Kept apart from the constructor so a test can set the service, the settings and the status
    // first. The refresh is drained through the executor before the widgets are made, so the rows
    // start from a known status.
    void build()
    {
        monitor.refresh();
        executor.runUntilIdle();
        monitorRows = std::make_unique<MonitorRows>(monitor, actions);
        menuBarRows = std::make_unique<MenuBarRows>(monitor, menuBar);
    }

    // The order of the members matters: the executor and the fakes come before the stores that
    // refer to them, and the row widgets come last so they are destroyed first.
    test::ManualExecutor executor;
    LoginItems loginItems;
    MemorySettingsStore settings;
    MemorySettingsStore domain;
    LocalNotificationCenter notices;
    // One executor fills both of the store's roles, so a single runUntilIdle() carries out the
    // work and delivers its result.
    MonitorStore monitor { loginItems, settings, executor, executor };
    MenuBarStore menuBar { &domain, notices };
    test::DesktopRecorder desktop;
    DesktopActions actions = desktop.actions();
    std::unique_ptr<MonitorRows> monitorRows;
    std::unique_ptr<MenuBarRows> menuBarRows;
};

const QString kNeedsHome = "Needs a home folder to start with your session.";
const QString kKeepsCurrent =
    "Keeps the widget’s disk activity current and alerts you when the startup disk is under 10% free.";

} // namespace

TEST(SettingRows, MonitorAndMenuBarRowsFollowTheStores)
{
    // One state of the stores and what the rows must show for it. The first fields are the input,
    // and those from runSubtitle on are the expected result.
    struct Case
    {
        const char *name;
        bool supported;
        MonitorStatus status;
        bool turnedOff;
        bool hidden;
        QString runSubtitle;
        bool runOn, runEnabled, approvalShown;
        QString showSubtitle;
        bool showEnabled, contentEnabled;
    };
    const QString needsMonitor = "Needs the background monitor. Turn on Run in the background above.";
    const QString glance = "Free space at a glance, with an overview and Clean one click away.";
    // The rules behind the table: Run is on when supported and not turned off, and enabled when
    // supported. Show is enabled while Run is on, and the content picker needs the item to be
    // shown as well. For example, "on, item hidden" leaves Show enabled but the picker disabled.
    // Waiting for approval or a lost entry doesn't turn the switch off.
    const Case cases[] = {
        { "unsupported", false, MonitorStatus::enabled, false, false, kNeedsHome, false, false, false, kNeedsHome,
          false, false },
        { "turned off", true, MonitorStatus::notRegistered, true, false, kKeepsCurrent, false, true, false,
          needsMonitor, false, false },
        { "on, item hidden", true, MonitorStatus::enabled, false, true, kKeepsCurrent, true, true, false, glance, true,
          false },
        { "on, item shown", true, MonitorStatus::enabled, false, false, kKeepsCurrent, true, true, false, glance, true,
          true },
        { "held off in the startup settings", true, MonitorStatus::requiresApproval, false, false, kKeepsCurrent, true,
          true, true, glance, true, true },
        { "entry not found", true, MonitorStatus::notFound, false, false, kKeepsCurrent, true, true, false, glance,
          true, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows;
        rows.loginItems.supported = c.supported;
        rows.loginItems.reported = c.status;
        rows.settings.set(MonitorStore::kOffKey, c.turnedOff);
        rows.domain.set(MenuBarSettings::hiddenKey, c.hidden);
        // The menu-bar store was created along with Rows, before the hidden key was written, so it
        // has to read its settings again.
        rows.menuBar.reload();
        rows.build();
        const MonitorRows &monitor = *rows.monitorRows;
        const MenuBarRows &menuBar = *rows.menuBarRows;
        EXPECT_EQ(monitor.findChild<SettingRow *>()->subtitle(), c.runSubtitle);
        EXPECT_EQ(monitor.runSwitch()->isChecked(), c.runOn);
        EXPECT_EQ(monitor.runSwitch()->isEnabled(), c.runEnabled);
        // isHidden() tells whether the row itself was hidden. The rows are never shown in a window
        // here, so isVisible() would be false in every case.
        EXPECT_EQ(!monitor.approvalRow()->isHidden(), c.approvalShown);
        EXPECT_TRUE(monitor.failureText()->isHidden());
        // The status item is the desktop's tray icon on Linux, and the row says so.
        EXPECT_EQ(menuBar.showRow()->title(), QStringLiteral("Show in the tray"));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(menuBar.showSwitch())->text(QAccessible::Name),
                  QStringLiteral("Show in the tray"));
        EXPECT_EQ(menuBar.showRow()->subtitle(), c.showSubtitle);
        // The switch keeps showing the stored choice even while disabled: in the "unsupported"
        // case it is checked but can't be clicked.
        EXPECT_EQ(menuBar.showSwitch()->isChecked(), !c.hidden);
        EXPECT_EQ(menuBar.showSwitch()->isEnabled(), c.showEnabled);
        EXPECT_EQ(menuBar.contentPicker()->isEnabled(), c.contentEnabled);
    }
}

TEST(SettingRows, ClicksGoToTheStores)
{
    Rows rows;
    rows.build();
    std::vector<PropertyDictionary> notices;
    // A notice may come without a dictionary. An empty one is recorded then, so that the count
    // still includes it.
    rows.notices.addObserver(MenuBarSettings::changed, [&](const PropertyDictionary *info) {
        notices.push_back(info ? *info : PropertyDictionary {});
    });

    QTest::mouseClick(rows.menuBarRows->showSwitch(), Qt::LeftButton);
    EXPECT_FALSE(rows.menuBar.settings().isShown);
    EXPECT_EQ(notices.size(), 1u);
    // Shows the item again, because the content picker is disabled while the item is hidden.
    QTest::mouseClick(rows.menuBarRows->showSwitch(), Qt::LeftButton);
    QComboBox *content = rows.menuBarRows->contentPicker();
    ASSERT_EQ(content->count(), 5);
    EXPECT_EQ(content->itemText(3), "Free space and activity");
    // The signal is emitted by hand, as a user's pick would send it. It doesn't move the picker's
    // selection itself, so the text checked afterwards must have come back from the store.
    emit content->activated(3);
    EXPECT_EQ(rows.menuBar.settings().content, MenuBarContent::freeAndActivity);
    EXPECT_EQ(content->currentText(), "Free space and activity");
    // A screen reader's pick in the open list is applied as a click's is.
    ASSERT_TRUE(test::chooseByScreenReader(content, 1));
    // Each entry carries its MenuBarContent value as item data, so the check doesn't depend on
    // entries being in the enum's order.
    EXPECT_EQ(rows.menuBar.settings().content, static_cast<MenuBarContent>(content->itemData(1).toInt()));

    // Turning the monitor off disables what needs it; a refused change shows the system's words.
    rows.loginItems.failure = "Read-only file system";
    QTest::mouseClick(rows.monitorRows->runSwitch(), Qt::LeftButton);
    rows.executor.runUntilIdle();
    // The choice to turn off is kept although the system refused to unregister the item. The
    // switch therefore goes off while the failure text explains what went wrong.
    EXPECT_TRUE(rows.settings.boolean(MonitorStore::kOffKey));
    EXPECT_FALSE(rows.monitorRows->runSwitch()->isChecked());
    EXPECT_FALSE(rows.menuBarRows->showSwitch()->isEnabled());
    EXPECT_FALSE(rows.monitorRows->failureText()->isHidden());
    EXPECT_EQ(rows.monitorRows->failureText()->text(), "Read-only file system");

    // The next click turns the monitor on again, this time accepted by the service but held for
    // approval. The old failure text has to go, and the button to the startup applications comes
    // into use.
    rows.loginItems.reported = MonitorStatus::requiresApproval;
    rows.loginItems.failure.reset();
    QTest::mouseClick(rows.monitorRows->runSwitch(), Qt::LeftButton);
    rows.executor.runUntilIdle();
    EXPECT_TRUE(rows.monitorRows->failureText()->isHidden());
    QTest::mouseClick(rows.monitorRows->startupApplicationsButton(), Qt::LeftButton);
    EXPECT_EQ(rows.desktop.calls, QStringList { "startup applications" });
}

TEST(SettingRows, FullDiskAccessRowByStatus)
{
    test::SettingsRig rig;
    AccessRow row(rig.model.access(), rig.model.scan(), rig.actions);
    // Before the first check there is no answer yet, so the row shows a spinner in place of a
    // button or a status.
    EXPECT_EQ(row.subtitle(), "Checking…");
    EXPECT_NE(qobject_cast<Spinner *>(row.trailing()), nullptr);

    // Answers one check only, so the later check can be given a different status.
    rig.engine.scriptOnce("access", test::accessAnswer("not_granted"));
    rig.model.access().check();
    rig.run();
    EXPECT_EQ(row.subtitle(), "Off, so scans skip the folders the system protects and list them as skipped.");
    // The trailing widget changes with the status, so it is fetched and cast again after each
    // check instead of being kept.
    auto *open = qobject_cast<QPushButton *>(row.trailing());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), "Open System Settings");
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(rig.recorder.calls, QStringList { "access settings" });
    // The click does two things: it opens the settings, and it notes that the app is now waiting
    // for the access to be granted.
    EXPECT_TRUE(rig.model.access().isWaitingForGrant());

    rig.engine.scriptOnce("access", test::accessAnswer("granted"));
    rig.model.access().check();
    rig.run();
    EXPECT_EQ(row.subtitle(), "Scans read every folder your account can open.");
    auto *on = qobject_cast<StatusLabel *>(row.trailing());
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->text(), "On");
}

// With access on, the row says what the last scan met, as the Overview does: the folders it could not
// read, counted in the display's words, or that it read every folder the account can open.
TEST(SettingRows, TheAccessRowSaysWhatTheLastScanCouldNotRead)
{
    test::SettingsRig rig;
    rig.engine.script("access", test::accessAnswer("granted"));
    AccessRow row(rig.model.access(), rig.model.scan(), rig.actions);
    rig.model.engine().start();
    rig.model.access().check();
    // No count and a count of 0 must read alike. 1 tests the singular, and 1843 tests the plural
    // with its thousands separator.
    const struct
    {
        std::optional<std::uint64_t> unread;
        const char *subtitle;
    } cases[] = {
        { std::nullopt, "Scans read every folder your account can open." },
        { 0, "Scans read every folder your account can open." },
        { 1, "The last scan couldn\u2019t read 1 folder." },
        { 1843, "The last scan couldn\u2019t read 1,843 folders." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.unread ? std::to_string(*c.unread) : "no count");
        auto report = test::engineLine("report.json");
        // With no count the saved report goes in as the fixture has it.
        if (c.unread)
            report["read_errors"] = { { "actionable_total", *c.unread } };
        rig.engine.script("report", report);
        // The same row is used for all cases, so each loaded report must replace the text left by
        // the one before.
        rig.model.scan().loadSaved();
        rig.run();
        ASSERT_TRUE(rig.model.scan().report());
        EXPECT_EQ(row.subtitle().toStdString(), c.subtitle);
    }
}

TEST(SettingRows, HelperRowByStatusAndItsRemoval)
{
    test::SettingsRig rig;
    struct Case
    {
        HelperStatus status;
        QString subtitle;
        bool removable;
    };
    const Case cases[] = {
        { HelperStatus::unsupported, "Needs an installed copy of Disk Sorvik. Run these tasks with sudo in a terminal.",
          false },
        { HelperStatus::notRegistered, "Installed the first time you run DNS, file index, or icon cache in Optimize.",
          false },
        { HelperStatus::enabled, "Runs DNS, file index, and icon cache tasks after you approve each one.", true },
    };
    // Made once, before the loop, so the subtitle and the remove button have to follow each status
    // change of the store.
    AdministratorTaskRows rows(rig.model.maintenance());
    for (const Case &c : cases) {
        rig.helper.currentStatus = c.status;
        rig.model.maintenance().refreshHelperStatus();
        EXPECT_EQ(rows.helperRow()->subtitle(), c.subtitle);
        // The button is looked up by its object name and must not exist at all, not merely be
        // hidden, unless the helper is enabled.
        EXPECT_EQ(rows.findChild<QPushButton *>("removeHelper") != nullptr, c.removable);
    }

    // Relies on the last case above being the enabled one, since the button exists in that state
    // alone.
    QTest::mouseClick(rows.findChild<QPushButton *>("removeHelper"), Qt::LeftButton);
    ASSERT_EQ(rig.helper.removals.size(), 1u);
    // The fake helper keeps the callback of each removal. Calling it with a text reports a
    // failure, and that text ends up behind the row's own words.
    rig.helper.removals.front()("pkexec systemctl disable --now disk-sorvik-helper.socket");
    EXPECT_FALSE(rows.failureText()->isHidden());
    EXPECT_EQ(rows.failureText()->text(),
              "The system didn’t remove the helper: pkexec systemctl disable --now disk-sorvik-helper.socket");
    ASSERT_NE(rows.findChild<StatusLabel *>(), nullptr);
    // A failed removal leaves the helper in place, so the row must go back to its "Allowed" status
    // and not stay as if the removal were under way.
    EXPECT_EQ(rows.findChild<StatusLabel *>()->text(), "Allowed");
}
