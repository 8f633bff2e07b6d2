#pragma once
// The "Written Today" tile: the bytes written to the disk so far today, how that compares with a usual
// day, and the last seven days as bars.

#include "Disk_Sorvik/activity/ActivityTile.h"
#include "SorvikWidgetViews/palette/WidgetPalette.h"
#include "shared/activity/ActivityCalendar.h"
#include "shared/activity/DailyActivity.h"
#include "shared/core/Clock.h"

#include <cstdint>
#include <optional>
#include <vector>

class QLabel;

namespace sorvik {

class DayBars;

class WrittenTodayTile : public ActivityTile
{
    Q_OBJECT
public:
    static constexpr int kBarDays = 7;
    static constexpr int kBarHeight = 34;

    explicit WrittenTodayTile(QWidget *parent = nullptr);

    // The daily totals with today's live bytes, as the model gives them.
    void setDays(const std::vector<DailyActivity::Day> &days, SystemTime now, const ActivityCalendar &calendar,
                 const WidgetPalette &palette);

    // Today's entry's written bytes, searched from the newest day back.
    static std::optional<std::uint64_t> today(const std::vector<DailyActivity::Day> &days, SystemTime now,
                                              const ActivityCalendar &calendar);
    // The line under the figure: against the median of the earlier days, or since when days are counted.
    static QString comparison(std::uint64_t today, const std::vector<DailyActivity::Day> &days, SystemTime now,
                              const ActivityCalendar &calendar);

private:
    QLabel *m_value;
    QLabel *m_comparison;
    DayBars *m_bars = nullptr;
    std::vector<DailyActivity::Bar> m_shownBars;
    std::optional<Look> m_shownLook;
};

} // namespace sorvik
