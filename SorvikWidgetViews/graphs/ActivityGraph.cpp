/*
 * Scales the byte counts to fractions once, at construction, and keeps only those and the colour.
 * Each paint turns the stored fractions into two paths for the current widget size, an area and a
 * line, so resizing needs no new data. The time axis has a fixed number of places, whatever the
 * number of values.
 */
#include "SorvikWidgetViews/graphs/ActivityGraph.h"

#include "shared/files/WidgetFormat.h"

#include <QPainter>

#include <algorithm>

namespace sorvik {
namespace {

constexpr std::size_t kMinutes = 60;
constexpr double kQuietPeak = 1'000'000;

} // namespace

ActivityGraph::ActivityGraph(std::vector<std::uint64_t> values, std::uint64_t total, Kind kind, const QColor &color,
                             bool accented, int height, QWidget *parent)
    : QWidget(parent)
    , m_points(normalized(values))
    , m_color(color)
{
    // Desktop widgets here are always drawn in full colour; there is no tinted rendering to prepare for.
    Q_UNUSED(accented);
    // The height is fixed and the width follows the layout; path() stretches the hour over
    // whatever width results.
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QString word = kind == Kind::read ? tr("reads") : tr("writes");
    // The total is used only in this spoken description; the curve itself is scaled by the peak.
    setAccessibleName(tr("Disk %1, last hour, %2").arg(word, QString::fromStdString(WidgetFormat::bytes(total))));
}

std::vector<double> ActivityGraph::normalized(const std::vector<std::uint64_t> &values)
{
    const auto first = values.size() > kMinutes ? values.end() - kMinutes : values.begin();
    const std::vector<std::uint64_t> kept(first, values.end());
    const std::uint64_t peak = kept.empty() ? 0 : *std::max_element(kept.begin(), kept.end());
    // The lower limit also avoids dividing by zero when nothing was read or written. A peak of
    // 250,000 is drawn at a quarter of the height, while a peak of 4,000,000 fills it.
    const double divisor = static_cast<double>(peak) > kQuietPeak ? static_cast<double>(peak) : kQuietPeak;
    std::vector<double> out;
    out.reserve(kept.size() + 1);
    for (const std::uint64_t value : kept)
        out.push_back(static_cast<double>(value) / divisor);
    if (out.size() < 2)
        out.insert(out.begin(), 0.0);
    return out;
}

QPainterPath ActivityGraph::path(const std::vector<double> &values, const QRectF &rect, bool closed)
{
    QPainterPath line;
    if (values.empty())
        return line;
    const auto n = static_cast<double>(values.size());
    // Shorter series are pushed to the right: 30 values get offset 30, so the first lies at place
    // 30 and the last at 59, the right edge. Sixty points have 59 gaps, hence the divisor below.
    // More than 60 values would start left of rect, which normalized() rules out by trimming.
    const double offset = static_cast<double>(kMinutes) - n;
    const auto x = [&](std::size_t i) {
        return rect.left() + rect.width() * (offset + double(i)) / 59.0;
    };
    const auto y = [&](double v) {
        // The margin of 0.75 on both sides is half the 1.5 px pen, so the line is not cut off at 0
        // or 1. In a height of 40, value 1 lies 0.75 below the top.
        return rect.bottom() - 0.75 - (rect.height() - 1.5) * v;
    };
    line.moveTo(x(0), y(values[0]));
    for (std::size_t i = 1; i < values.size(); ++i)
        line.lineTo(x(i), y(values[i]));
    if (closed) {
        // The area goes down to the true bottom edge, below the zero level of the line, and back
        // only as far as the first point, leaving the time before it unfilled.
        line.lineTo(x(values.size() - 1), rect.bottom());
        line.lineTo(x(0), rect.bottom());
        line.closeSubpath();
    }
    return line;
}

void ActivityGraph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    QColor fill = m_color;
    fill.setAlphaF(0.35f);
    // The fill goes first so the line stays in full colour on top of it.
    painter.fillPath(path(m_points, area, true), fill);
    painter.setPen(QPen(m_color, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.drawPath(path(m_points, area, false));
}

} // namespace sorvik

#include "moc_ActivityGraph.cpp"
