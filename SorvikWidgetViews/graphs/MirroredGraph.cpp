/*
 * Draws two series around a horizontal centre line, reads upwards and writes downwards, on one
 * shared scale. The geometry is computed apart from painting: it trims both series to the slots,
 * finds the common top and fills either the bars or the line and area paths, leaving the other
 * kind empty. Painting recomputes it from the stored series and the current size, and draws
 * whichever kind is there. Replacing the series therefore only needs a repaint.
 */
#include "SorvikWidgetViews/graphs/MirroredGraph.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace sorvik {
namespace {

// Drops the oldest values beyond the slot count, so the position of the first value computed later
// is not negative. A negative slot count is treated as 0 and gives an empty series.
std::vector<double> newest(const std::vector<double> &values, int slotCount)
{
    const auto keep = static_cast<std::size_t>(std::max(slotCount, 0));
    if (values.size() <= keep)
        return values;
    return { values.end() - static_cast<std::ptrdiff_t>(keep), values.end() };
}

// Limits the share to the range 0 to 1: negative values become 0, and a positive value over a top
// of 0 is infinite and becomes 1.
double fraction(double value, double top)
{
    const double f = value / top;
    return f >= 0 ? std::min(f, 1.0) : 0.0; // also false for a quotient that is not a number
}

// Describes one side of the centre so the same code can draw both: a share f of the top lies at
// baseline + direction * f * extent.
struct Half
{
    double baseline;
    double direction; // −1 grows up, +1 grows down
    double extent;
};

std::vector<QRectF> bars(const std::vector<double> &values, int slotCount, double top, double width, const Half &half)
{
    std::vector<QRectF> out;
    const double slot = width / slotCount;
    // Leaves a gap of 2 px between bars while there is room: 60 slots over 300 px are 5 wide, with
    // a bar of 3 and an inset of 1. Narrow slots still get a bar of 1 px.
    const double bar = std::max(slot - 2, 1.0);
    const double inset = (slot - bar) / 2;
    // Aligns a short series to the right: 40 values in 60 slots start at slot 20.
    const int first = slotCount - static_cast<int>(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Written as a negation so that a value that is not a number is skipped too. Zero gets no
        // bar, while a tiny positive value gets at least 1 px.
        if (!(values[i] > 0))
            continue;
        const double height = std::max(fraction(values[i], top) * half.extent, 1.0);
        const double x = (first + static_cast<int>(i)) * slot + inset;
        // A rectangle is placed by its top edge, so an upward bar starts its own height above the
        // baseline.
        const double y = half.direction < 0 ? half.baseline - height : half.baseline;
        out.emplace_back(x, y, bar, height);
    }
    return out;
}

void areas(const std::vector<double> &values, int slotCount, double top, double width, const Half &half,
           QPainterPath &line, QPainterPath &area)
{
    if (values.size() < 2)
        return;
    // Points sit on the ends of the gaps, so the newest lies exactly at the right edge. The
    // division needs at least two slots, which shapes() checks before calling.
    const double step = width / (slotCount - 1);
    const int first = slotCount - static_cast<int>(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const QPointF point((first + static_cast<int>(i)) * step,
                            half.baseline + half.direction * fraction(values[i], top) * half.extent);
        if (i == 0)
            line.moveTo(point);
        else
            line.lineTo(point);
    }
    // The area follows the line, drops to the baseline under the newest point and returns to below
    // the oldest, so empty slots on the left stay unfilled.
    area = line;
    area.lineTo(width, half.baseline);
    area.lineTo(first * step, half.baseline);
    area.closeSubpath();
}

} // namespace

MirroredGraph::MirroredGraph(std::vector<double> reads, std::vector<double> writes, int slotCount, double floor,
                             Style style, const WidgetPalette &palette, QWidget *parent)
    : QWidget(parent)
    , m_reads(std::move(reads))
    , m_writes(std::move(writes))
    , m_slots(slotCount)
    , m_floor(floor)
    , m_style(style)
    , m_palette(palette)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MirroredGraph::setSeries(std::vector<double> reads, std::vector<double> writes, int slotCount, double floor,
                              Style style, const WidgetPalette &palette)
{
    m_reads = std::move(reads);
    m_writes = std::move(writes);
    m_slots = slotCount;
    m_floor = floor;
    m_style = style;
    m_palette = palette;
    update();
}

MirroredGraph::Shapes MirroredGraph::shapes(const std::vector<double> &reads, const std::vector<double> &writes,
                                            int slotCount, double floor, Style style, QSizeF size)
{
    Shapes out;
    // Rounding puts the middle on a whole coordinate. At a height of 100 the centre line covers
    // 49.5 to 50.5, and each half has 49.5 px from there to its edge.
    const double mid = std::round(size.height() / 2);
    out.centre = QRectF(0, mid - 0.5, size.width(), 1);
    const std::vector<double> r = newest(reads, slotCount);
    const std::vector<double> w = newest(writes, slotCount);
    // One top for both halves keeps them comparable: with a floor of 10, reads up to 40 and writes
    // up to 20, the writes reach half their side. Series below the floor stay low.
    out.top = floor;
    for (const double v : r)
        out.top = std::max(out.top, v);
    for (const double v : w)
        out.top = std::max(out.top, v);
    // Too few slots leave no spacing to compute, so the result holds just the centre line and the
    // top.
    if (slotCount < 2)
        return out;
    const Half up { mid - 0.5, -1, mid - 0.5 };
    const Half down { mid + 0.5, +1, mid - 0.5 };
    if (style == Style::bars) {
        out.readBars = bars(r, slotCount, out.top, size.width(), up);
        out.writeBars = bars(w, slotCount, out.top, size.width(), down);
        return out;
    }
    areas(r, slotCount, out.top, size.width(), up, out.readLine, out.readArea);
    areas(w, slotCount, out.top, size.width(), down, out.writeLine, out.writeArea);
    return out;
}

void MirroredGraph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Shapes s = shapes(m_reads, m_writes, m_slots, m_floor, m_style, QSizeF(size()));
    painter.fillRect(s.centre, m_palette.canvasLine);
    const auto drawHalf = [&](const std::vector<QRectF> &rects, const QPainterPath &area, const QPainterPath &line,
                              const QColor &color) {
        for (const QRectF &bar : rects) {
            // The radius is never more than half the width, so a bar of 1 px gets 0.5.
            const double radius = std::min(bar.width() / 2, 1.0);
            QPainterPath shape;
            shape.addRoundedRect(bar, radius, radius);
            painter.fillPath(shape, color);
        }
        // The line is empty in the bar style and for a series of fewer than two values, so there
        // is no area to fill either.
        if (line.isEmpty())
            return;
        QColor fill = color;
        fill.setAlphaF(0.35f);
        painter.fillPath(area, fill);
        painter.strokePath(line, QPen(color, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    };
    drawHalf(s.readBars, s.readArea, s.readLine, m_palette.blue);
    drawHalf(s.writeBars, s.writeArea, s.writeLine, m_palette.orange);
}

} // namespace sorvik

#include "moc_MirroredGraph.cpp"
