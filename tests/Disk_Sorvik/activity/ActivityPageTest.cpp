/*
 * Exercises the whole activity page against a scripted rig and a monitor store with its own
 * executor. The tests move the rig's time by hand and run its pending work before they look at the
 * widgets. They check that sampling follows the page's visibility, when the monitor notice appears
 * and where its button leads, and that the health tile scrolls to the drive card.
 */
#include "tests/Disk_Sorvik/activity/ActivityViewTest.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/FakeMonitorService.h"

#include "Disk_Sorvik/activity/ActivityAppsCard.h"
#include "Disk_Sorvik/activity/ActivityView.h"
#include "Disk_Sorvik/activity/DriveCard.h"
#include "Disk_Sorvik/activity/HealthTile.h"
#include "Disk_Sorvik/activity/MonitorOffNotice.h"
#include "Disk_Sorvik/activity/RightNowTile.h"
#include "Disk_Sorvik/shell/PageRegistry.h"
#include "SorvikKit/monitor/MonitorStore.h"
#include "SorvikKit/shell/NavigationModel.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace std::chrono_literals;

namespace sorvik::test {
namespace {

class ActivityPageTest : public ActivityViewTest
{
protected:
    ActivityRig rig;
    FakeMonitorService service;
    MemorySettingsStore monitorSettings;
    ManualExecutor monitorThread;
    // Declared after the objects it is given, so they are built before it and outlive it. One
    // executor fills both roles, so a single runUntilIdle finishes a switch.
    MonitorStore monitor { service, monitorSettings, monitorThread, monitorThread };

    // The store switches on its own executor: run it, so the switch has landed when this returns.
    void setMonitorOn(bool on)
    {
        monitor.setOn(on);
        monitorThread.runUntilIdle();
    }
    NavigationModel navigation;
};

TEST_F(ActivityPageTest, ThePageSamplesOnlyWhileItIsOnScreen)
{
    EXPECT_TRUE(PageRegistry::has(SidebarItem::activity));
    auto view = std::make_unique<ActivityView>(*rig.model, &monitor, navigation);
    rig.advance(10s);
    // Building the page is not enough to start sampling: ten seconds pass before it is shown.
    EXPECT_EQ(rig.sampler->count("counters"), 0);

    view->resize(900, 700);
    view->show();
    rig.run();
    rig.advance(4s);
    // One reading on showing the page and two more during the four seconds.
    EXPECT_EQ(rig.sampler->count("counters"), 3);
    EXPECT_EQ(text(view.get(), "rightNow.read.value"), "2 MB/s") << "the page follows the model";

    view->hide();
    rig.advance(10s);
    EXPECT_EQ(rig.sampler->count("counters"), 3);
    view->show();
    rig.run();
    EXPECT_EQ(rig.sampler->count("counters"), 4);
    // A rate needs two readings, and the one before hiding does not count as the first.
    EXPECT_EQ(text(view.get(), "rightNow.read.value"), "—") << "a new visit starts its rates again";
    // Destroyed while still shown, so no hide call has stopped the sampling beforehand.
    view.reset();
    rig.advance(10s);
    EXPECT_EQ(rig.sampler->count("counters"), 4) << "a page that goes stops sampling";
}

TEST_F(ActivityPageTest, TheNoticeShowsOnlyWhenTheMonitorIsOffAndItsMinutesAreStale)
{
    struct Case
    {
        const char *name;
        bool monitorOn;
        std::optional<std::chrono::seconds> minutesAge;
        bool notice;
    };
    // The 100 s and 200 s cases lie on either side of the age at which minutes become stale.
    for (const Case &c :
         { Case { "off, minutes 100 s old", false, 100s, false }, Case { "off, minutes 200 s old", false, 200s, true },
           Case { "on, no minute file", true, std::nullopt, false },
           Case { "off, no minute file", false, std::nullopt, true } }) {
        // A new rig for each case keeps one case's minute file from reaching the next; the monitor
        // is shared, so its state is set every time.
        ActivityRig fresh;
        if (c.minutesAge)
            fresh.writeMinutes(fresh.start - *c.minutesAge);
        setMonitorOn(c.monitorOn);
        ActivityView view(*fresh.model, &monitor, navigation);
        view.show();
        fresh.run();
        EXPECT_EQ(view.notice()->isVisible(), c.notice) << c.name;
    }
    // No minutes are written for this rig, so the monitor's switch alone decides whether the
    // notice shows.
    ActivityView view(*rig.model, &monitor, navigation);
    view.show();
    rig.run();
    setMonitorOn(true);
    EXPECT_FALSE(view.notice()->isVisible()) << "switching the monitor on hides it at once";
    setMonitorOn(false);
    ASSERT_TRUE(view.notice()->isVisible());
    QTest::mouseClick(view.notice()->button(), Qt::LeftButton);
    EXPECT_EQ(navigation.selection(), SidebarItem::settings);
}

TEST_F(ActivityPageTest, TheHealthTileBringsTheDriveCardToTheTop)
{
    rig.sampler->health = drive();
    ActivityView view(*rig.model, &monitor, navigation);
    // Low enough that the content overflows; without a scroll range the click would have nothing
    // to move.
    view.resize(900, 500);
    view.show();
    rig.run();
    ASSERT_TRUE(view.healthTile()->button()->isVisible());
    QScrollBar *bar = view.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    QTest::mouseClick(view.healthTile()->button(), Qt::LeftButton);
    // The bar cannot pass its maximum: a card at 900 with a maximum of 600 stops at 600, short of
    // the top.
    const int target = std::min(view.driveCard()->y(), bar->maximum());
    // Polls for up to five seconds, so the scroll need not finish within the click.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == target; }, 5000));
}

} // namespace
} // namespace sorvik::test
