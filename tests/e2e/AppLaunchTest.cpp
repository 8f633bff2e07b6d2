// The app end to end: it starts offscreen in a home of its own, shows its window on the Overview with
// the engine ready, takes a later launch's link (also from a launch without a display), and quits on
// SIGTERM leaving no engine behind.

#include "tests/e2e/AppProcess.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;

TEST(AppEndToEnd, StartsOnTheOverviewTakesLinksAndQuitsWithoutLeavingTheEngine)
{
    test::AppProcess app;
    // A small folder to scan at launch rather than the whole drive.
    app.home().write("Documents/report.txt", std::string(4096, 'x'));
    app.setPreference("DiskSorvikScope", "\"" + app.home().path().string() + "/Documents\"");
    app.start();

    ASSERT_TRUE(app.waitForLog(QStringLiteral("The main window is shown."))) << app.log().join('\n').toStdString();
    EXPECT_EQ(app.countLog(QStringLiteral("Page: Overview")), 1) << "the window opens on the Overview";
    ASSERT_TRUE(app.waitForLog(QStringLiteral("The engine is ready."))) << app.log().join('\n').toStdString();
    const auto engine = app.enginePid();
    ASSERT_TRUE(engine) << "the app runs its engine as its own child";

    // A second launch hands its link over and ends; the first one switches pages.
    EXPECT_EQ(app.launchAgain({ QStringLiteral("disksorvik://settings") }), 0);
    EXPECT_TRUE(app.waitForLog(QStringLiteral("Page: Settings")));
    EXPECT_EQ(app.launchAgain({}), 0) << "a launch without links asks for the window again";
    // Handing a link over needs no display: the later launch is done before it would look for one.
    EXPECT_EQ(app.launchAgain({ QStringLiteral("disksorvik://activity") }, test::AppProcess::kPatience,
                              test::AppProcess::Screen::unreachable),
              0);
    EXPECT_TRUE(app.waitForLog(QStringLiteral("Page: Activity")));

    EXPECT_EQ(app.terminate(), 0) << app.log().join('\n').toStdString();
    EXPECT_TRUE(test::processEnded(*engine, 10s)) << "the engine ends with the app";
    // Qt warned of nothing but what the offscreen platform cannot do (raise a window).
    const QStringList qt = app.log().filter(QStringLiteral("[qt]"));
    EXPECT_EQ(qt.size(), qt.filter(QStringLiteral("This plugin does not support")).size())
        << qt.join('\n').toStdString();
}
