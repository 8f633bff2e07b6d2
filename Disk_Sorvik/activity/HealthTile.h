#pragma once
// The "Disk Health" tile: the drive's status with a coloured dot, how much of its rated life is used as
// a line and a bar, and what it wrote over its life. A spinner until the first health read finishes; a
// sentence when the drive gave no report. With a report the whole tile is a button that brings the
// drive card into view.

#include "Disk_Sorvik/activity/ActivityTile.h"
#include "SorvikWidgetViews/palette/WidgetPalette.h"
#include "system/DriveHealth.h"

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

namespace sorvik {

class Spinner;
class LifeBar;
class PanelSwatch;

class HealthTile : public ActivityTile
{
    Q_OBJECT
public:
    explicit HealthTile(std::function<void()> showDrive, QWidget *parent = nullptr);

    void setHealth(const std::optional<DriveHealth> &health, bool read, const WidgetPalette &palette);

    // The tile's last line: lifetime writes, and the temperature when the drive reports one.
    static QString summary(const DriveHealth &health);
    static QString statusText(DriveHealth::Status::Kind kind);
    static QColor statusColor(DriveHealth::Status::Kind kind, const WidgetPalette &palette);

    // The button over the whole tile; hidden without a report.
    QAbstractButton *button() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Button;

    QWidget *m_report;
    PanelSwatch *m_dot;
    QLabel *m_status;
    QLabel *m_life;
    LifeBar *m_bar;
    QLabel *m_summary;
    QLabel *m_unavailable;
    Spinner *m_spinner;
    Button *m_button;
};

} // namespace sorvik
