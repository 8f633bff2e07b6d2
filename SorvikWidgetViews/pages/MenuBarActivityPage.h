#pragma once
// The panel's Activity page: the disk's reading and writing, live or over the last hour, as two
// figures over a mirrored graph with a switch between the ranges; the bytes written per day this
// week; and the apps using the disk right now. Its only action is the choice of range.

#include "SorvikWidgetViews/palette/WidgetPalette.h"
#include "SorvikWidgetViews/panel/MenuBarPanelState.h"
#include "shared/activity/ActivityCalendar.h"

#include <QWidget>

#include <functional>

namespace sorvik {

class MenuBarActivityPage : public QWidget
{
    Q_OBJECT
public:
    MenuBarActivityPage(const MenuBarPanelState &state, const WidgetPalette &palette,
                        std::function<void(MenuBarActivityRange)> pickRange,
                        const ActivityCalendar &calendar = ActivityCalendar(), QWidget *parent = nullptr);

    // The state's per-minute activity when it was updated at most 180 s before now (or after it).
    static const DiskActivity *freshActivity(const MenuBarPanelState &state);

private:
    QWidget *liveSection(const MenuBarPanelState &state, std::function<void(MenuBarActivityRange)> pickRange);
    QWidget *graphArea(const MenuBarPanelState &state);
    QWidget *daysSection(const MenuBarPanelState &state, const ActivityCalendar &calendar);

    WidgetPalette m_palette;
};

} // namespace sorvik
