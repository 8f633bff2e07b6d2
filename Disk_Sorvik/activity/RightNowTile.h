#pragma once
// The "Right Now" tile: the newest read and write rates of the whole disk and the last minute of them
// as a mirrored graph, reads above the line and writes below.

#include "Disk_Sorvik/activity/ActivityTile.h"
#include "SorvikWidgetViews/palette/WidgetPalette.h"
#include "shared/activity/LiveRates.h"

#include <vector>

class QLabel;

namespace sorvik {

class MirroredGraph;
class PanelSwatch;

class RightNowTile : public ActivityTile
{
    Q_OBJECT
public:
    static constexpr int kSlots = 28;
    static constexpr double kFloor = 1'000'000;
    static constexpr int kGraphHeight = 46;

    explicit RightNowTile(QWidget *parent = nullptr);

    // The rates oldest first, as the model keeps them.
    void setRates(const std::vector<LiveRates::Rate> &rates, const WidgetPalette &palette);

    // The newest rate read or written, or a dash while there is none.
    static QString valueText(const std::vector<LiveRates::Rate> &rates, bool read);

private:
    struct Column
    {
        QWidget *box = nullptr;
        PanelSwatch *swatch = nullptr;
        QLabel *label = nullptr;
        QLabel *value = nullptr;
    };

    Column column(const QString &name, const QString &objectName);
    void setColumn(Column &column, const QString &value, const QColor &swatch, Look look);

    Column m_read;
    Column m_write;
    MirroredGraph *m_graph;
    QLabel *m_before;
    QLabel *m_now;
};

} // namespace sorvik
