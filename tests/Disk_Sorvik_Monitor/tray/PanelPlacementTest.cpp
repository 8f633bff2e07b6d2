/*
 * Checks the tray panel's position as plain arithmetic, then on a real window. A table of anchors
 * goes through the placement functions without any window; after that an open window is given a
 * second, shorter panel, once per direction, to see that the edge next to its anchor stays put.
 */
#include "Disk_Sorvik_Monitor/tray/PanelPlacement.h"
#include "Disk_Sorvik_Monitor/tray/PanelWindow.h"
#include "SorvikWidgetViews/pages/MenuBarPanel.h"
#include "SorvikWidgetViews/sample/WidgetSample.h"
#include "tests/support/QtApplication.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace sorvik;

TEST(PanelPlacement, HangsUnderItsAnchorInsideTheScreen)
{
    const QRect screen(0, 0, 1280, 800);
    const QRect underTopBar(0, 32, 1280, 768);
    const QRect overBottomBar(0, 0, 1280, 760);
    const QSize panel(360, 500);
    struct Case
    {
        const char *name;
        QRect anchor;
        QRect available;
        QPoint origin;
    };
    // The gap is 6 pixels: a top-bar icon ends at y 28, but the available area starts at 32, so
    // the panel starts at 38. Under the pointer it would run from 397 to 897, so it is pulled up
    // flush with the bottom edge, to 300.
    const Case cases[] = {
        { "icon in the middle of a top bar", QRect(600, 4, 24, 24), underTopBar, QPoint(600, 38) },
        { "icon at the right end", QRect(1250, 4, 24, 24), underTopBar, QPoint(1280 - 360 - 6, 38) },
        { "icon at the left end", QRect(2, 4, 24, 24), underTopBar, QPoint(6, 38) },
        { "tray at the bottom: above the icon", QRect(1200, 770, 24, 24), overBottomBar, QPoint(914, 760 - 6 - 500) },
        { "pointer low in the upper half: kept on screen", QRect(300, 390, 1, 1), QRect(0, 0, 1280, 800),
          QPoint(300, 800 - 500) },
        { "second screen to the right", QRect(1900, 4, 24, 24), QRect(1280, 32, 1920, 1048), QPoint(1900, 38) },
    };
    for (const Case &test : cases) {
        const QRect whole = test.available.x() >= 1280 ? QRect(1280, 0, 1920, 1080) : screen;
        EXPECT_EQ(PanelPlacement::origin(test.anchor, whole, test.available, panel), test.origin) << test.name;
    }

    // A height of 500 leaves 24 pixels free; 1415 runs into the cap of 640.
    EXPECT_EQ(PanelPlacement::maxHeight(QRect(0, 0, 800, 500)), 476);
    EXPECT_EQ(PanelPlacement::maxHeight(QRect(0, 25, 2560, 1415)), 640);
}

TEST(PanelWindow, KeepsTheEdgeThatFacesItsAnchor)
{
    test::ensureQtApplication<QApplication>();
    const auto now = SystemTime(std::chrono::seconds(1'800'000'000));
    auto state = [&](double maxHeight) {
        MenuBarPanelState s = WidgetSample::panel(now, MenuBarTab::overview);
        s.maxHeight = maxHeight;
        return s;
    };
    for (const bool upward : { false, true }) {
        PanelWindow window;
        window.setPanel(new MenuBarPanel(state(300), MenuBarActions::none()));
        ASSERT_EQ(window.size(), QSize(MenuBarPanel::kWidth, 300));
        window.openAt(QPoint(100, 400), upward);
        window.setPanel(new MenuBarPanel(state(200), MenuBarActions::none()));
        EXPECT_EQ(window.size(), QSize(MenuBarPanel::kWidth, 200));
        EXPECT_EQ(window.geometry().top(), upward ? 500 : 400);
        // QRect::bottom() is one less than top plus height, hence the added 1. Opened upward, the
        // first panel spans 400 to 700, so the 200 pixel one has to start at 500.
        EXPECT_EQ(window.geometry().bottom() + 1, upward ? 700 : 600);
    }
}
