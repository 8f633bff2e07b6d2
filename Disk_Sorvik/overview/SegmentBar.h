#pragma once
// A horizontal bar cut into the slices of a folder, each in its chart colour, side by side in order on
// the line colour, with corners rounded by a third of its height.

#include "shared/usage/UsageSegment.h"

#include <QWidget>

#include <vector>

namespace sorvik {

class SegmentBar : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentBar(int height = 14, QWidget *parent = nullptr);

    void setSegments(std::vector<UsageSegment> segments);
    // Each slice's width in a bar of the given width: its share of it less the 1 px between slices.
    static std::vector<double> widths(const std::vector<UsageSegment> &segments, double barWidth);
    // "<label> <share>" of each slice, joined by ", ".
    static QString accessibleText(const std::vector<UsageSegment> &segments);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<UsageSegment> m_segments;
};

} // namespace sorvik
