#pragma once
// One row of the apps card in its four columns (name with icon and subtitle, read, written, share of
// writes), 40 px high, followed by the 26 px rows of its processes while it is expanded. A live row of
// processes with two or more names gets a chevron that expands it. The card keeps its rows and hands
// each a new line on every refresh, so a row's controls survive the refresh.

#include "Disk_Sorvik/activity/ActivityAppsLines.h"
#include "SorvikWidgetViews/palette/WidgetPalette.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;

namespace sorvik {

class ActivityIcon;
class PanelLabel;
class RemainderInfo;
class WritesShareBar;

class AppRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;
    static constexpr int kProcessHeight = 26;
    static constexpr int kColumnSpacing = 10;
    static constexpr int kSpacing = 8;

    // toggle is called with the row's id when its chevron is pressed.
    explicit AppRow(std::function<void(const std::string &)> toggle, QWidget *parent = nullptr);

    void setLine(const ActivityAppsLines::Line &line, ActivityAppsLines::Mode mode, double totalWritten, bool expanded,
                 const WidgetPalette &palette);

    // A byte count (Today) or a rate (Now); a dash below 1.
    static QString valueText(double value, ActivityAppsLines::Mode mode);
    // A process name with its count when several processes carry it.
    static QString memberLabel(const AppDiskUse::Member &member);

    QWidget *mainRow() const { return m_main; }
    QAbstractButton *expandButton() const;
    RemainderInfo *info() const { return m_info; }
    const std::vector<QWidget *> &processRows() const { return m_processes; }

private:
    class Chevron;
    struct Values
    {
        QLabel *read = nullptr;
        QLabel *written = nullptr;
        WritesShareBar *bar = nullptr;
    };

    Values addValues(QLayout *columns, QWidget *parent);
    void setValues(const Values &values, double read, double written, double share, ActivityAppsLines::Mode mode,
                   const WidgetPalette &palette, double barOpacity);
    QWidget *processRow();
    void setProcesses(const ActivityAppsLines::Line &line, ActivityAppsLines::Mode mode, double totalWritten,
                      bool expanded, const WidgetPalette &palette);

    std::string m_id;
    std::function<void(const std::string &)> m_toggle;
    QWidget *m_main;
    Chevron *m_chevron;
    QWidget *m_chevronGap;
    ActivityIcon *m_icon;
    PanelLabel *m_name;
    RemainderInfo *m_info;
    PanelLabel *m_subtitle;
    Values m_values;
    std::vector<QWidget *> m_processes;
};

} // namespace sorvik
