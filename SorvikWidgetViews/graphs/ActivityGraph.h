#pragma once
// One disk-activity series of the last hour (bytes per minute, oldest first) as a small filled
// sparkline on a grid of 60 minutes, newest at the right edge. A quiet hour stays low instead of being
// stretched to full height.

#include <QColor>
#include <QPainterPath>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace sorvik {

class ActivityGraph : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { read, write };

    ActivityGraph(std::vector<std::uint64_t> values, std::uint64_t total, Kind kind, const QColor &color, bool accented,
                  int height, QWidget *parent = nullptr);

    // The last 60 values over the larger of their peak and 1,000,000; at least two points.
    static std::vector<double> normalized(const std::vector<std::uint64_t> &values);
    // The line through the points in rect, closed along the bottom edge when it is to be filled.
    static QPainterPath path(const std::vector<double> &values, const QRectF &rect, bool closed);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<double> m_points;
    QColor m_color;
};

} // namespace sorvik
