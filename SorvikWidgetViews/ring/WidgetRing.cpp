/*
 * Turns the parts of the used space into strokes on a circle and paints them around a centred
 * figure. geometry() works from its arguments alone: it decides the track and then either a dot or
 * a mask, and paintEvent computes it afresh and draws whichever of them are set. Positions are
 * fractions of a full turn, so pixel lengths are first divided by the circumference of the
 * stroke's centre line.
 */
#include "SorvikWidgetViews/ring/WidgetRing.h"

#include "SorvikUI/theme/RingStroke.h"
#include "SorvikUI/theme/Typography.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sorvik {
namespace {

QColor partColor(const RingParts::Part &part, const WidgetPalette &palette, bool isLow)
{
    switch (part.kind.kind) {
    case RingParts::Part::Kind::Case::category:
        return palette.rank(part.kind.rank);
    case RingParts::Part::Kind::Case::hidden:
        return palette.hidden;
    case RingParts::Part::Kind::Case::used:
        break;
    }
    // Only this colour reacts to isLow; ranked and hidden parts keep theirs.
    return isLow ? palette.orange : palette.blue;
}

std::vector<WidgetRing::Arc> usedArcs(const std::vector<RingParts::Part> &parts, const WidgetPalette &palette,
                                      const WidgetRing::Options &options, double usedFraction, double circumference)
{
    // The accented form drops the split, so the parts count only through their sum.
    if (options.accented)
        return { { "used", palette.primaryText(), 0, usedFraction } };
    std::vector<WidgetRing::Arc> arcs;
    const double halfGap = options.gap / circumference / 2;
    double before = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const double through = before + parts[i].fraction;
        // Each joint gives up half a gap on both sides while the outer ends stay put. By default
        // the circumference is about 245 px and half a gap 0.003, so parts of 0.3 and 0.2 run from
        // 0 to 0.297 and from 0.303 to 0.5.
        const double from = i == 0 ? 0 : before + halfGap;
        const double to = i + 1 == parts.size() ? usedFraction : through - halfGap;
        // A part no longer than its gaps gets no arc but still moves the next one along.
        if (from < to)
            arcs.push_back({ parts[i].id(), partColor(parts[i], palette, options.isLow), from, to });
        before = through;
    }
    return arcs;
}

void stroke(QPainter &painter, const QRectF &circle, const WidgetRing::Trim &trim, const QColor &color,
            double lineWidth)
{
    RingStroke::draw(painter, circle, trim.from, trim.to, trim.roundCaps, trim.fullCircle, color, lineWidth);
}

} // namespace

WidgetRing::WidgetRing(std::vector<RingParts::Part> parts, const WidgetPalette &palette, Options options,
                       const QString &usedText, const QString &accessibilityText, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::move(parts))
    , m_palette(palette)
    , m_options(std::move(options))
    , m_usedText(usedText)
{
    const int side = static_cast<int>(std::ceil(m_options.diameter));
    setFixedSize(side, side);
    setAccessibleName(accessibilityText);
}

WidgetRing::Geometry WidgetRing::geometry(const std::vector<RingParts::Part> &parts, const WidgetPalette &palette,
                                          const Options &options)
{
    Geometry g;
    double sum = 0;
    for (const auto &part : parts)
        sum += part.fraction;
    g.usedFraction = std::min(sum, 1.0);
    const double circumference = std::numbers::pi * (options.diameter - options.lineWidth);
    // A round cap reaches this far beyond its stroke's end: 5 px, or about 0.02 of the turn, by
    // default.
    const double h = options.lineWidth / 2 / circumference;
    g.halfStroke = h;
    // Tiny used space is drawn as a dot one stroke wide, so the track has to start after at least
    // that much.
    const double shownEnd = sum <= 0 ? 0 : std::max(g.usedFraction, 2 * h);
    g.arcs = usedArcs(parts, palette, options, g.usedFraction, circumference);

    if (options.accented) {
        g.trackColor = palette.primaryText();
        g.trackColor.setAlphaF(0.25f);
    } else {
        g.trackColor = palette.canvasLine;
    }
    if (g.usedFraction <= 0) {
        g.track = Trim { 0, 1, false, true };
    } else {
        // Both ends are pulled in by the gap and the cap. By default, half used gives a track from
        // about 0.537 to 0.963; above roughly 0.93 used no room is left and the track is omitted.
        const double partGap = options.partGap / circumference;
        const double start = shownEnd + partGap + h;
        const double end = 1 - partGap - h;
        if (end >= start)
            g.track = Trim { start, end, true, false };
    }

    if (sum <= 0)
        return g;
    if (g.usedFraction < 2 * h) {
        // A stroke this short is nearly all caps; centred at h, the dot starts at the top like the
        // arcs.
        g.dot = Trim { h - 0.0005, h + 0.0005, true, false };
        // The gaps may have swallowed every arc, hence the fallback colour.
        g.dotColor = g.arcs.empty() ? palette.other : g.arcs.front().color;
        return g;
    }
    // Shortened by the caps, which then reach exactly 0 and usedFraction.
    g.mask = Trim { h, g.usedFraction - h, true, false };
    return g;
}

void WidgetRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Geometry g = geometry(m_parts, m_palette, m_options);
    const double inset = m_options.lineWidth / 2;
    // The stroke is centred on this circle, so the inset keeps its outer edge within the diameter.
    const QRectF circle = QRectF(0, 0, m_options.diameter, m_options.diameter).adjusted(inset, inset, -inset, -inset);
    if (g.track)
        stroke(painter, circle, *g.track, g.trackColor, m_options.lineWidth);
    if (g.dot)
        stroke(painter, circle, *g.dot, g.dotColor, m_options.lineWidth);
    if (g.mask)
        paintUsed(painter, g);
    paintCentre(painter);
}

// The arcs meet with straight joints; only the used space's two outer ends are rounded, by masking
// the butt-capped arcs with one round-capped stroke.
void WidgetRing::paintUsed(QPainter &painter, const Geometry &g) const
{
    const double inset = m_options.lineWidth / 2;
    const QRectF circle = QRectF(0, 0, m_options.diameter, m_options.diameter).adjusted(inset, inset, -inset, -inset);
    std::vector<RingStroke::Piece> pieces;
    for (const Arc &arc : g.arcs)
        pieces.push_back({ arc.from, arc.to, arc.color });
    RingStroke::drawJoined(painter, size(), devicePixelRatioF(), circle, pieces, g.mask->from, g.mask->to,
                           m_options.lineWidth);
}

void WidgetRing::paintCentre(QPainter &painter) const
{
    QFont figure = m_options.centerFont;
    figure.setWeight(QFont::DemiBold);
    // The hole less 6 px on each side: 88 - 20 - 12 = 56 px by default.
    const double room = m_options.diameter - 2 * m_options.lineWidth - 12;
    const int natural = QFontMetrics(figure).horizontalAdvance(m_usedText);
    if (natural > room && natural > 0) {
        // In 56 px, a 70 px figure shrinks by 0.8; one of 100 px stops at 0.75 and is elided
        // below.
        const double scale = std::max(0.75, room / natural);
        figure.setPixelSize(std::max(1, static_cast<int>(figure.pixelSize() * scale)));
    }
    const QFont caption = Typography::font(12);
    const QFontMetrics top(figure);
    const QFontMetrics bottom(caption);
    const double stack = top.height() + bottom.height();
    const double y = (height() - stack) / 2;
    painter.setPen(m_palette.primaryText());
    painter.setFont(figure);
    painter.drawText(QRectF((width() - room) / 2, y, room, top.height()), Qt::AlignCenter,
                     top.elidedText(m_usedText, Qt::ElideRight, static_cast<int>(room)));
    painter.setPen(m_palette.secondaryText());
    painter.setFont(caption);
    painter.drawText(QRectF(0, y + top.height(), width(), bottom.height()), Qt::AlignCenter, tr("used"));
}

} // namespace sorvik

#include "moc_WidgetRing.cpp"
