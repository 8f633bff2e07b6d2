// The app started by the monitor without a window: it does what the link asks and quits by itself, never
// showing its window.

#include "tests/e2e/AppProcess.h"

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

const QStringList kBackgroundScan { QStringLiteral("--background"),
                                    QStringLiteral("disksorvik://scan?background=1&refresh=1") };

// A folder scope: the monitor's link refreshes only the drive, so there is nothing to scan.
void homeScope(test::AppProcess &app)
{
    app.setPreference("DiskSorvikScope", "\"" + app.home().path().string() + "\"");
}

} // namespace

TEST(AppBackgroundEndToEnd, QuitsByItselfWithoutShowingItsWindow)
{
    test::AppProcess app;
    homeScope(app);
    app.start(kBackgroundScan);
    EXPECT_EQ(app.waitForExit(), 0) << app.log().join('\n').toStdString();
    EXPECT_EQ(app.countLog(QStringLiteral("The engine is ready.")), 1) << app.log().join('\n').toStdString();
    EXPECT_EQ(app.countLog(QStringLiteral("The work asked for without a window is done.")), 1);
    EXPECT_EQ(app.countLog(QStringLiteral("The main window is shown.")), 0);
}
