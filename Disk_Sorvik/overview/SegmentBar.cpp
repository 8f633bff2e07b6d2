/*
 * Paints a row of coloured slices inside rounded corners, and repaints for new data only when its
 * text or its whole-pixel widths change. New slices pass through that comparison before they
 * replace the stored ones; painting then works from the stored slices alone. The comparison and
 * the painting share one width calculation, so they agree on what is visible.
 */
#include "Disk_Sorvik/overview/SegmentBar.h"

#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/theme/ChartPalette.h"
#include "SorvikUI/theme/Theme.h"
#include "shared/text/Format.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace sorvik {

SegmentBar::SegmentBar(int height, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString());
}

void SegmentBar::setSegments(std::vector<UsageSegment> segments)
{
    // Slices that move by less than a pixel, under the same names, repaint nothing.
    const auto pixels = [this](const std::vector<UsageSegment> &from) {
        // Whole pixels are compared for equality, so a run of tiny moves still repaints once their
        // sum crosses a rounding step.
        std::vector<long> out;
        for (const double width : widths(from, width()))
            out.push_back(std::lround(width));
        return out;
    };
    const QString text = accessibleText(segments);
    const bool same = text == accessibleName() && pixels(segments) == pixels(m_segments);
    m_segments = std::move(segments);
    if (same)
        return;
    setAccessibleName(text);
    update();
}

std::vector<double> SegmentBar::widths(const std::vector<UsageSegment> &segments, double barWidth)
{
    // In a 200 px bar a fraction of 0.25 gives 49 px; 0.004 gives -0.2, which becomes 0 so that no
    // slice has a negative width.
    std::vector<double> out;
    for (const auto &segment : segments)
        out.push_back(std::max(segment.fraction * barWidth - 1, 0.0));
    return out;
}

QString SegmentBar::accessibleText(const std::vector<UsageSegment> &segments)
{
    QStringList parts;
    for (const auto &segment : segments)
        parts << qtText(segment.label + " " + Format::percent(segment.fraction));
    return parts.join(QStringLiteral(", "));
}

void SegmentBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look look = lookOf(this);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), height() / 3.0, height() / 3.0);
    // The slices are plain rectangles; this clip alone rounds the bar's ends, so it must be set
    // before the first fill.
    painter.setClipPath(clip);
    painter.fillRect(rect(), Theme::canvasLine.resolve(look));
    const auto colors = ChartPalette::colors(m_segments);
    const auto spans = widths(m_segments, width());
    double x = 0;
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        painter.fillRect(QRectF(x, 0, spans[i], height()), ChartPalette::color(colors, m_segments[i].id).resolve(look));
        // One point between neighbours, even after a slice too thin to draw.
        x += spans[i] + 1;
    }
}

} // namespace sorvik

#include "moc_SegmentBar.cpp"
