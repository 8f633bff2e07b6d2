#pragma once
// The "Apps Using the Disk" card: who reads and writes the startup disk, live (Now, from the page's own
// sampling) or since midnight (Today, from the monitor's per-app file). Until the user picks a mode it
// follows the monitor: Today while the monitor runs or its minute file is fresh, else Now. Lists twelve
// rows and a button for the rest, then the remainder row and a footnote. Keeps only the chosen mode, the
// expanded rows and whether all rows show.

#include "Disk_Sorvik/activity/ActivityAppsLines.h"
#include "Disk_Sorvik/activity/ActivityPicker.h"
#include "SorvikUI/controls/SegmentedControl.h"
#include "SorvikUI/theme/CardFrame.h"
#include "SorvikUI/theme/Look.h"
#include "SorvikWidgetViews/palette/WidgetPalette.h"

#include <QPointer>

#include <optional>
#include <set>
#include <string>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace sorvik {

class ActivityModel;
class AppRow;
class MonitorStore;

class ActivityAppsCard : public CardFrame
{
    Q_OBJECT
public:
    using Mode = ActivityAppsLines::Mode;
    static constexpr std::size_t kListed = 12;

    // monitor may be none: the monitor then counts as off.
    ActivityAppsCard(ActivityModel &model, const MonitorStore *monitor, QWidget *parent = nullptr);

    // The user's pick, else what the monitor suggests.
    Mode mode() const;
    void pick(Mode mode);
    void refresh();

    const ActivityAppsLines &lines() const { return m_lines; }
    // The rows on show, in order, without the remainder row.
    const std::vector<AppRow *> &listedRows() const { return m_rows; }
    AppRow *remainderRow() const;
    QPushButton *showButton() const { return m_show; }
    SegmentedControl *picker() const { return m_picker.control(); }
    QLabel *message() const { return m_message; }
    QLabel *footnote() const { return m_footnote; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void toggle(const std::string &id);
    void showRows(const WidgetPalette &palette, Mode mode);
    void recolor(Look look);
    // What Today counts, in Written Today's span.
    QString footnoteText() const;
    QLabel *columnTitle(const QString &text, Qt::Alignment alignment, QWidget *parent);

    ActivityModel &m_model;
    QPointer<const MonitorStore> m_monitor;
    std::optional<Mode> m_mode;
    std::set<std::string> m_expanded;
    bool m_showsAll = false;

    ActivityAppsLines m_lines;
    QHBoxLayout *m_header;
    ActivityPicker m_picker;
    QLabel *m_message;
    QWidget *m_list;
    QLabel *m_readTitle;
    QLabel *m_writtenTitle;
    QLabel *m_shareTitle;
    QVBoxLayout *m_rowsBox;
    std::vector<AppRow *> m_rows;
    QPushButton *m_show;
    AppRow *m_remainder;
    QLabel *m_footnote;
};

} // namespace sorvik
