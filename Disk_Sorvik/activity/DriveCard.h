#pragma once
// The last card of the activity page: the startup drive's own health report (NVMe SMART) as eight
// figures with the model, capacity and a status line naming the drive's warnings; a spinner until the
// first read finishes, one sentence when the drive gave no report.

#include "SorvikUI/theme/CardFrame.h"
#include "system/DriveHealth.h"

#include <optional>
#include <utility>
#include <vector>

class QGridLayout;
class QLabel;

namespace sorvik {

class BusyIndicator;

class DriveCard : public CardFrame
{
    Q_OBJECT
public:
    explicit DriveCard(QWidget *parent = nullptr);

    void setHealth(const std::optional<DriveHealth> &health, bool read);

    // The model and the capacity, either alone; empty when the drive names neither.
    static QString detailText(const DriveHealth &health);
    static QString statusText(const DriveHealth &health);
    // The eight figures, title and value, in grid order.
    static std::vector<std::pair<QString, QString>> cells(const DriveHealth &health);

protected:
    void changeEvent(QEvent *event) override;

private:
    void recolor();

    QLabel *m_detail;
    QLabel *m_status;
    QWidget *m_report;
    QGridLayout *m_grid;
    std::vector<QWidget *> m_cells;
    QLabel *m_explanation;
    QLabel *m_unavailable;
    BusyIndicator *m_spinner;
    std::optional<DriveHealth> m_health;
};

} // namespace sorvik
