#pragma once
// The panel's History page: how the startup disk's used space changed over the last hour, 24 hours,
// 7 days and 30 days, the categories that changed by 100 MB or more this week, and when the disk fills
// at this pace. It has no controls.

#include "SorvikWidgetViews/palette/WidgetPalette.h"
#include "SorvikWidgetViews/panel/MenuBarPanelState.h"

#include <QWidget>

namespace sorvik {

class MenuBarHistoryPage : public QWidget
{
    Q_OBJECT
public:
    MenuBarHistoryPage(const MenuBarPanelState &state, const WidgetPalette &palette, QWidget *parent = nullptr);

    // The used bytes now, from the live capacity, else the scan summary; none without either.
    static std::optional<std::uint64_t> usedNow(const MenuBarPanelState &state);
    // The part of a change's detail shown beside its amount: a "since" phrase whole, else a leading
    // signed percentage, else nothing.
    static QString shortDetail(const QString &detail);
    static QString periodName(ChangePeriod period);

private:
    void addPeriods(const MenuBarPanelState &state);
    void addWeekCategories(const MenuBarPanelState &state);
    void addForecast(const MenuBarPanelState &state);

    WidgetPalette m_palette;
};

} // namespace sorvik
