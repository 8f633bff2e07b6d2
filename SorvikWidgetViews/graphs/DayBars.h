#pragma once
// Bytes written to the disk per calendar day as a row of columns, oldest first: a bar whose height
// follows the day's total over the busiest day's, and the weekday under it. Today is emphasised; a day
// before counting began has no bar and a faded label. Holds only what it draws, so the tray panel and
// the app's activity page both use it.

#include "SorvikWidgetViews/palette/WidgetPalette.h"
#include "shared/activity/ActivityCalendar.h"
#include "shared/activity/DailyActivity.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace sorvik {

class DayBars : public QWidget
{
    Q_OBJECT
public:
    // The calendar names the weekdays; the user's own by default.
    DayBars(std::vector<DailyActivity::Bar> bars, const WidgetPalette &palette, int height = 48,
            const ActivityCalendar &calendar = ActivityCalendar(), QWidget *parent = nullptr);

    // Each bar's height in a bar area of the given height: none for a day not counted, at least 2.
    static std::vector<std::optional<double>> barHeights(const std::vector<DailyActivity::Bar> &bars, double height);

    // One column per bar, in order; each is one element for assistive technologies.
    QList<QWidget *> columns() const { return m_columns; }

private:
    QList<QWidget *> m_columns;
};

} // namespace sorvik
