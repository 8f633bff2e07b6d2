/*
 * Checks that a menu bar change crosses the session bus in both directions. One test changes a
 * store in this process and reads what a helper process adopted from its output and exit code. The
 * other posts a notice on a second connection and runs events until a store here has taken it
 * over.
 */
#include "SorvikKit/monitor/MenuBarStore.h"
#include "platform/DBusNotificationCenter.h"
#include "shared/settings/FileSettingsStore.h"
#include "tests/platform/SessionBusTest.h"
#include "tests/support/TempDir.h"

#include <QDBusConnection>
#include <QProcess>

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

using MenuBarStoreBusTest = test::SessionBusTest;

TEST_F(MenuBarStoreBusTest, TheMonitorInItsOwnProcessTakesOverTheAppsChange)
{
    test::TempDir monitorDir;
    test::TempDir appDir;
    QProcess monitor;
    monitor.start(SORVIK_NOTICE_RECEIVER, { QString::fromStdString(monitorDir.path().string()), "1" });
    ASSERT_TRUE(monitor.waitForStarted(5000));
    // The change may be made only once the helper listens, since a signal sent earlier would be
    // lost to it.
    ASSERT_TRUE(monitor.waitForReadyRead(5000));
    ASSERT_EQ(monitor.readLine().trimmed(), "ready");

    FileSettingsStore domain(appDir.path(), std::string(MenuBarSettings::domain));
    platform::DBusNotificationCenter center;
    MenuBarStore store(&domain, center);
    // Only the content is set; the item stays shown, so the helper reports hidden=0. The last
    // check reads the domain again to see that the store saved the change as well as posting it.
    store.setContent(MenuBarContent::freeAndActivity);

    ASSERT_TRUE(monitor.waitForFinished(15000));
    EXPECT_EQ(monitor.exitCode(), 0);
    EXPECT_EQ(monitor.readAll().toStdString(), "adopted hidden=0 content=freeAndActivity\n");
    EXPECT_EQ(MenuBarSettings::read(domain), (MenuBarSettings { true, MenuBarContent::freeAndActivity }));
}

TEST_F(MenuBarStoreBusTest, TheAppTakesOverTheMonitorsChange)
{
    platform::DBusNotificationCenter appCenter;
    // Without a settings domain behind the store, the new values can only come from the notice.
    MenuBarStore store(nullptr, appCenter);
    platform::DBusNotificationCenter monitor(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "monitor"));
    monitor.post(MenuBarSettings::changed, MenuBarSettings { false, MenuBarContent::activity }.userInfo());
    EXPECT_TRUE(test::runEventsUntil([&] { return !store.settings().isShown; }));
    // Needs no wait of its own, because both values travel in the same notice.
    EXPECT_EQ(store.settings().content, MenuBarContent::activity);
}

} // namespace
