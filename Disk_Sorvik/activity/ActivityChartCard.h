#pragma once
// The reads-and-writes chart card: how many bytes the startup disk read and wrote over the range the
// user picks (the last minute of live rates, the last hour by minute, a day or a week by hour, a month
// by day), as a mirrored graph over dashed gridlines with the range's totals above it and time labels
// below. While the pointer rests on the graph a marker and a small tip name the point under it.

#include "Disk_Sorvik/activity/ActivityPicker.h"
#include "SorvikUI/controls/SegmentedControl.h"
#include "SorvikUI/theme/CardFrame.h"
#include "SorvikWidgetViews/palette/WidgetPalette.h"
#include "shared/activity/ActivityRange.h"
#include "shared/activity/ActivitySeries.h"

#include <QList>
#include <QPointer>

#include <optional>
#include <utility>

class QHBoxLayout;
class QLabel;

namespace sorvik {

class ActivityModel;
class MirroredGraph;

class ActivityChartCard : public CardFrame
{
    Q_OBJECT
public:
    static constexpr int kGraphHeight = 170;
    // The tip never starts closer than this to the graph's right edge.
    static constexpr double kTipRoom = 150;

    explicit ActivityChartCard(ActivityModel &model, QWidget *parent = nullptr);
    ~ActivityChartCard() override;

    // Builds the series again from the model's values and the present time.
    void refresh();
    const ActivitySeries &series() const { return m_series; }

    // The pointer at x over the graph, in its coordinates; the pointer left the graph.
    void hoverAt(double x);
    void hoverEnded();
    std::optional<int> hovered() const { return m_hovered; }

    // The point under x of a graph of the given width, if a point fills that slot.
    static std::optional<int> pointAt(double x, double width, const ActivitySeries &series);
    // The centre of a point's slot.
    static double markerX(int index, double width, const ActivitySeries &series);
    static double tipLeft(double markerX, double width);
    // Rates per second for the live minute, byte amounts for every other range.
    static QString amount(double value, bool isRate);

    SegmentedControl *picker() const { return m_picker.control(); }
    QLabel *totals() const { return m_totals; }
    QWidget *graphArea() const;
    // The hover tip, shown only while a point is hovered.
    QWidget *tip() const;
    const QList<QLabel *> &axisLabels() const { return m_axis; }

protected:
    void changeEvent(QEvent *event) override;

private:
    class Canvas;
    class HoverTip;

    void showPicker(ActivityRange range, Look look);
    void setAxis(const std::vector<std::string> &labels, Look look);
    void placeHover();

    ActivityModel &m_model;
    ActivitySeries m_series;
    std::optional<int> m_hovered;
    std::optional<ActivityRange> m_shownRange;
    QHBoxLayout *m_header;
    ActivityPicker m_picker;
    QLabel *m_totals;
    Canvas *m_canvas;
    QHBoxLayout *m_axisRow;
    QList<QLabel *> m_axis;
};

} // namespace sorvik
