/*
 * Checks the frame around the pages: header, tab bar, footer, menu, size limit and colour scheme.
 * The panel is built from a state and a set of actions, and a recorder in place of the real
 * actions notes which were called and in what order. Clicks report to the owner and do not change
 * the panel's own selection. The tab bar is also built alone, for positions and titles that the
 * panel itself would not give it.
 */
#include "SorvikWidgetViews/pages/MenuBarPanel.h"

#include "SorvikWidgetViews/panel/MenuBarTabBar.h"
#include "SorvikWidgetViews/panel/PanelProminentButton.h"
#include "SorvikWidgetViews/sample/WidgetSample.h"
#include "tests/SorvikWidgetViews/ActionLog.h"
#include "tests/SorvikWidgetViews/ViewTest.h"

#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

namespace sorvik {
namespace {

using test::child;
using test::text;

class MenuBarPanelTest : public test::ViewTest
{
protected:
    static MenuBarPanelState sample(MenuBarTab tab = MenuBarTab::overview) { return WidgetSample::panel(now(), tab); }
};

TEST_F(MenuBarPanelTest, HeaderNamesTheDiskAndTheScansAge)
{
    MenuBarPanelState state = sample();
    EXPECT_EQ(MenuBarPanel::title(state), QStringLiteral("Computer"));
    EXPECT_EQ(MenuBarPanel::subtitle(state), QStringLiteral("Scanned 2 hours ago"));
    state.updating = true;
    // Updating takes precedence over the age, even though the summary is still there.
    EXPECT_EQ(MenuBarPanel::subtitle(state), QStringLiteral("Updating…"));
    // The name falls back step by step: first the capacity's, then the summary's volume, and
    // finally the plain "Computer".
    state.capacity.reset();
    state.summary->volumeName = "Data";
    EXPECT_EQ(MenuBarPanel::title(state), QStringLiteral("Data"));
    state.summary.reset();
    state.updating = false;
    EXPECT_EQ(MenuBarPanel::title(state), QStringLiteral("Computer"));
    EXPECT_EQ(MenuBarPanel::subtitle(state), QStringLiteral("Not scanned yet"));
}

// Clean needs three things at once: the overview tab, a summary and at least one safe item. The
// system monitor button depends on the tab alone, and the open button is present in every case.
TEST_F(MenuBarPanelTest, FooterButtonsByTabAndSummary)
{
    const struct
    {
        MenuBarTab tab;
        std::uint64_t safeCount;
        bool summary;
        bool clean;
        bool monitor;
    } cases[] = {
        { MenuBarTab::overview, 1'204, true, true, false },   { MenuBarTab::overview, 0, true, false, false },
        { MenuBarTab::overview, 1'204, false, false, false }, { MenuBarTab::activity, 1'204, true, false, true },
        { MenuBarTab::history, 1'204, true, false, false },   { MenuBarTab::clean, 1'204, true, false, false },
    };
    for (const auto &c : cases) {
        MenuBarPanelState state = sample(c.tab);
        // Set before the summary may be removed, since the arrow needs it to exist.
        state.summary->safeCount = c.safeCount;
        if (!c.summary)
            state.summary.reset();
        MenuBarPanel panel(state, MenuBarActions::none(), Look::light);
        const auto name = menubartab::rawValue(c.tab);
        EXPECT_EQ(child(&panel, "panel.footer.clean") != nullptr, c.clean) << name << " " << c.safeCount;
        EXPECT_EQ(child(&panel, "panel.footer.systemMonitor") != nullptr, c.monitor) << name;
        EXPECT_EQ(text(&panel, "panel.footer.open"), QStringLiteral("Open Disk Sorvik"));
    }
}

TEST_F(MenuBarPanelTest, FooterCleanCleansEverySafeCategory)
{
    MenuBarPanelState state = sample();
    state.summary->safeCount = 3;
    // A skipped category affects neither the label nor the call: the footer's button covers every
    // safe category, whatever was deselected.
    state.skipped = { "logs" };
    test::ActionLog recorder;
    MenuBarPanel panel(state, recorder.actions(), Look::light);
    auto *clean = panel.findChild<PanelProminentButton *>("panel.footer.clean");
    ASSERT_TRUE(clean);
    EXPECT_EQ(clean->text(), QStringLiteral("Clean 6.8 GB…"));
    EXPECT_EQ(clean->height(), 24);
    QTest::mouseClick(clean, Qt::LeftButton);
    EXPECT_EQ(recorder.calls, std::vector<std::string> { "clean" });
    // The call carries no selection of categories, so nothing is recorded here.
    EXPECT_TRUE(recorder.cleaned.empty());
}

TEST_F(MenuBarPanelTest, EachControlCallsItsAction)
{
    test::ActionLog recorder;
    MenuBarPanel activity(sample(MenuBarTab::activity), recorder.actions(), Look::light);
    QTest::mouseClick(static_cast<QAbstractButton *>(child(&activity, "panel.footer.systemMonitor")), Qt::LeftButton);
    QTest::mouseClick(static_cast<QAbstractButton *>(child(&activity, "panel.footer.open")), Qt::LeftButton);
    // Triggering the actions directly avoids opening the menu, which could wait for input.
    activity.menu()->findChild<QAction *>("panel.menu.settings")->trigger();
    activity.menu()->findChild<QAction *>("panel.menu.hide")->trigger();
    // The exact list, in click order, also shows that no control calls a second action.
    EXPECT_EQ(recorder.calls, (std::vector<std::string> { "activityMonitor", "open", "settings", "hide" }));
    EXPECT_EQ(activity.gear()->accessibleName(), QStringLiteral("More"));
}

TEST_F(MenuBarPanelTest, TabBarSelectsByPositionEvenTheSelectedTab)
{
    test::ActionLog recorder;
    MenuBarPanel panel(sample(MenuBarTab::history), recorder.actions(), Look::light);
    auto *bar = panel.findChild<MenuBarTabBar *>("panel.tabs");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->accessibleName(), QStringLiteral("Sections"));
    const auto segments = bar->segments();
    ASSERT_EQ(segments.size(), 4);
    QStringList titles;
    for (auto *segment : segments)
        titles << segment->text();
    EXPECT_EQ(titles, (QStringList { "Overview", "Activity", "History", "Clean" }));
    EXPECT_TRUE(segments[2]->isChecked());
    EXPECT_EQ(segments[2]->font().weight(), QFont::DemiBold);
    EXPECT_EQ(segments[0]->font().weight(), QFont::Medium);
    QTest::mouseClick(segments[3], Qt::LeftButton);
    EXPECT_EQ(recorder.selected, MenuBarTab::clean);
    // A click merely reports the wish. The checked segment changes when the owner supplies a state
    // with the new tab.
    EXPECT_FALSE(segments[3]->isChecked()) << "the owner decides the selection";
    QTest::mouseClick(segments[2], Qt::LeftButton);
    EXPECT_EQ(recorder.selected, MenuBarTab::history);
    // Clicking the tab that is already selected is reported too, which makes two calls.
    EXPECT_EQ(recorder.calls.size(), 2u);
}

TEST_F(MenuBarPanelTest, TabBarCopesWithPositionsOutOfRangeAndRepeatedTitles)
{
    const WidgetPalette palette(Look::dark);
    // Valid positions for four titles are 0 to 3, so these lie just outside at either end. Both
    // must leave every segment unchecked instead of failing or picking the nearest.
    for (const int selected : { -1, 4 }) {
        MenuBarTabBar bar({ "A", "B", "C", "D" }, selected, palette, {});
        for (auto *segment : bar.segments())
            EXPECT_FALSE(segment->isChecked());
    }
    std::vector<int> clicked;
    // With equal titles the position is the one thing that tells the segments apart; a lookup by
    // title would report 0 twice.
    MenuBarTabBar same({ "Same", "Same" }, 0, palette, [&](int p) { clicked.push_back(p); });
    same.resize(200, 26);
    QTest::mouseClick(same.segments()[1], Qt::LeftButton);
    QTest::mouseClick(same.segments()[0], Qt::LeftButton);
    EXPECT_EQ(clicked, (std::vector<int> { 1, 0 }));
    MenuBarTabBar empty({}, 0, palette, {});
    EXPECT_TRUE(empty.segments().isEmpty());
}

TEST_F(MenuBarPanelTest, GrowsWithItsPageUpToTheLimitThenScrolls)
{
    MenuBarPanelState shortPage = sample(MenuBarTab::history);
    // Without history the page has little more than its period names, so the panel can stay short.
    shortPage.history.reset();
    MenuBarPanel small(shortPage, MenuBarActions::none(), Look::light);
    EXPECT_EQ(small.width(), 360);
    EXPECT_LT(small.height(), 640);

    MenuBarPanelState tall = sample(MenuBarTab::activity);
    tall.maxHeight = 300;
    MenuBarPanel capped(tall, MenuBarActions::none(), Look::light);
    // The panel has to be shown, since isVisible() below is false for a child of a hidden window.
    capped.show();
    EXPECT_EQ(capped.height(), 300);
    // The scroll range is set once layout events have run, so the check is repeated for up to five
    // seconds instead of being made once.
    QTRY_VERIFY_WITH_TIMEOUT(capped.scrollArea()->verticalScrollBar()->maximum() > 0, 5000);
    // The footer has to remain when the page is taller than the panel.
    EXPECT_TRUE(child(&capped, "panel.footer.open")->isVisible());
}

TEST_F(MenuBarPanelTest, AForcedSchemeWinsOverTheApplicationsLook)
{
    const MenuBarPanelState state = sample();
    QWidget darkHost;
    // The palette is derived from one dark colour, which is enough for the panel to recognise a
    // dark host.
    darkHost.setPalette(QPalette(QColor(0x20, 0x20, 0x20)));
    // Both panels are children of darkHost, which deletes them, so the plain new does not leak. No
    // scheme is given here, so the look follows the host's palette.
    auto *following = new MenuBarPanel(state, MenuBarActions::none(), std::nullopt, &darkHost);
    EXPECT_EQ(following->look(), Look::dark);
    auto *forced = new MenuBarPanel(state, MenuBarActions::none(), Look::light, &darkHost);
    EXPECT_EQ(forced->look(), Look::light);
    EXPECT_EQ(lookOf(forced), Look::light) << "controls inside take the panel's look";
}

TEST_F(MenuBarPanelTest, NoActionsMeansNothingHappensAnywhere)
{
    for (const MenuBarTab tab : menubartab::allCases) {
        MenuBarPanel panel(sample(tab), MenuBarActions::none(), Look::dark);
        int pressed = 0;
        for (auto *button : panel.findChildren<QAbstractButton *>()) {
            // The gear is left out because its click opens a menu, which could hold up the test;
            // the menu's actions are triggered below instead. Disabled buttons are skipped because
            // click() does nothing on them and they would inflate the count.
            if (!button->isEnabled() || button == panel.gear())
                continue;
            EXPECT_NO_THROW(button->click()) << button->objectName().toStdString();
            ++pressed;
        }
        for (auto *action : panel.menu()->actions())
            EXPECT_NO_THROW(action->trigger());
        // Guards against a loop that found nothing to press: the four tabs and the open button
        // already make five.
        EXPECT_GE(pressed, 5) << menubartab::rawValue(tab);
    }
}

} // namespace
} // namespace sorvik
