// The app and the background monitor end to end: at launch the app registers the monitor as a login item
// of the session, the monitor starts, and the widget learns from monitor.json that it is on.

#include "tests/e2e/AppProcess.h"
#include "tests/e2e/Eventually.h"

#include "shared/files/MonitorLock.h"
#include "shared/files/SharedFiles.h"

#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;

TEST(AppEndToEnd, LaunchRegistersTheMonitorWhichStartsAndTheWidgetIsTold)
{
    test::AppProcess app(test::AppProcess::Monitor::runs);
    app.setPreference("DiskSorvikScanOnLaunch", "false");
    app.start();
    ASSERT_TRUE(app.waitForLog(QStringLiteral("The engine is ready."))) << app.log().join('\n').toStdString();

    const auto entry = app.home() / "config/autostart/com.qetra.DiskSorvik.Monitor.desktop";
    const SharedFiles container { app.home() / "container" };
    EXPECT_TRUE(test::eventually([&] { return std::filesystem::exists(entry); })) << "the session starts it at login";
    EXPECT_TRUE(test::eventually([&] {
        const auto state = container.readMonitorState();
        return state && state->isOn;
    })) << "monitor.json says it is on";
    ASSERT_TRUE(test::eventually([&] { return MonitorLock::holder(container).has_value(); })) << "the monitor runs";
    const auto monitor = *MonitorLock::holder(container);

    EXPECT_EQ(app.terminate(), 0) << app.log().join('\n').toStdString();
    // A login item outlives the app; it ends with the session, as here.
    EXPECT_FALSE(test::processEnded(monitor, 0ms));
    ::kill(monitor, SIGTERM);
    EXPECT_TRUE(test::processEnded(monitor, 10s));
}

// Whoever reads the log may go first: a terminal is closed, `| head` has its line. The app, and the
// monitor it started (which writes to the same stream), keep running and end normally when asked.
TEST(AppEndToEnd, TheAppAndItsMonitorOutliveTheReaderOfTheirLog)
{
    test::AppProcess app(test::AppProcess::Monitor::runs);
    app.setPreference("DiskSorvikScanOnLaunch", "false");
    app.startWithItsLogUnread();

    const SharedFiles container { app.home() / "container" };
    // Both have written to the stream by then: the app once its engine runs, the monitor on its first
    // history run.
    ASSERT_TRUE(test::eventually([&] { return app.enginePid() && container.readHistory(); })) << "both got under way";
    ASSERT_TRUE(MonitorLock::holder(container).has_value());
    const auto monitor = *MonitorLock::holder(container);
    EXPECT_FALSE(test::processEnded(app.pid(), 0ms));
    EXPECT_FALSE(test::processEnded(monitor, 0ms));

    EXPECT_EQ(app.terminate(), 0);
    ::kill(monitor, SIGTERM);
    EXPECT_TRUE(test::processEnded(monitor, 10s));
}
