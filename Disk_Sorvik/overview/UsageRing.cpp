/*
 * Turns used-space slices and a disk's capacity into a ring with a text in its middle. One
 * function computes the geometry as fractions of the circle, for painting as well as for pointing.
 * New data is first compared with the old: a visible change can start an animation from what is on
 * screen, a smaller one is stored and at most repainted. Painting blends start and end values by
 * the animation's progress. The pointed slice lives in a shared object outside the widget; the
 * mouse handlers only write to it, and its change signal leads to the repaint.
 */
#include "Disk_Sorvik/overview/UsageRing.h"

#include "SorvikKit/overview/UsageSegments.h"
#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/theme/ChartPalette.h"
#include "SorvikUI/theme/LookOptions.h"
#include "SorvikUI/theme/RingStroke.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/Format.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sorvik {
namespace {

constexpr int kChangeMs = 400;
constexpr int kFadeMs = 150;
constexpr double kFaded = 0.3;
constexpr double kMinimumScale = 0.8;

double shareOf(const ScanReport::Capacity &capacity)
{
    return UsageSegments::share(capacity.usedBytes, capacity.totalBytes);
}

// With the default sizes the middle line is 84π ≈ 263.9 px long, so a cap is 6 / 263.9 ≈ 0.0227 of
// the circle and the gap between used part and track about 0.0152. A share of 0.5 then puts the
// track's stroke from 0.538 to 0.962.
UsageRing::Shape shapeFor(const std::vector<UsageSegment> &segments, double share, bool empty,
                          const UsageRing::Metrics &m)
{
    UsageRing::Shape shape;
    shape.share = share;
    const double circumference = (m.diameter - m.lineWidth) * std::numbers::pi;
    shape.cap = (m.lineWidth / 2) / circumference;
    const double cap = shape.cap;

    if (empty || share == 0) {
        shape.track = UsageRing::Trim { 0, 1, false, true };
    } else {
        // A used part shorter than two caps is drawn as a dot of that length, so the track has to
        // start after the dot.
        const double usedEnd = std::max(share, 2 * cap);
        const double partGap = m.partGap / circumference;
        // Round caps reach past both ends of a stroke, so each end is pulled in by a cap as well
        // as the gap. At the default sizes a share above about 0.924 leaves no room and the track
        // is omitted.
        if (1 - partGap - cap >= usedEnd + partGap + cap)
            shape.track = UsageRing::Trim { usedEnd + partGap + cap, 1 - partGap - cap, true, false };
    }

    if (segments.empty()) {
        shape.arcs.push_back({ "used", 0, share });
    } else {
        shape.stretches = UsageRingGeometry::stretches(segments, share);
        const double halfGap = (m.gap / circumference) / 2;
        const auto &stretches = shape.stretches;
        for (std::size_t i = 0; i < stretches.size(); ++i) {
            // The first slice starts at 0 and the last ends at the share, without a gap, because
            // the mask rounds those two ends. At each inner joint the gap is split between the two
            // neighbours.
            const double from = i == 0 ? 0 : stretches[i].from + halfGap;
            const double to = i + 1 == stretches.size() ? share : stretches[i].to - halfGap;
            // A slice no wider than its gaps gets no arc, yet it stays in the stretches used for
            // pointing.
            if (from < to)
                shape.arcs.push_back({ stretches[i].id, from, to });
        }
    }

    if (!empty && share > 0) {
        // The dot is a stroke of almost no length centred one cap in; its round ends make it cover
        // 0 to two caps. The mask is likewise shortened by a cap at each end, so that its round
        // ends stop at 0 and at the share.
        if (share < 2 * cap)
            shape.dot = UsageRing::Trim { cap - 0.0005, cap + 0.0005, true, false };
        else
            shape.mask = UsageRing::Trim { cap, share - cap, true, false };
    }
    return shape;
}

void stroke(QPainter &painter, const QRectF &circle, const UsageRing::Trim &trim, const QColor &color, double width)
{
    RingStroke::draw(painter, circle, trim.from, trim.to, trim.roundCaps, trim.fullCircle, color, width);
}

// The font made up to 20 % smaller until the text fits; the text cut only when even that is too wide.
QString fitted(QFont &font, const QString &text, double room)
{
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    // A 20 px font whose text is 100 px wide in 90 px of room becomes 18 px. The size is cut to a
    // whole pixel, so the text is measured again below.
    if (natural > room && natural > 0)
        font.setPixelSize(std::max(1, int(font.pixelSize() * std::max(kMinimumScale, room / natural))));
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, room);
}

double eased(const QVariantAnimation &animation)
{
    // The easing curve is already applied to the current value. An animation that is not running
    // yields 1, so callers get the end state without a separate case.
    return animation.state() == QAbstractAnimation::Running ? animation.currentValue().toDouble() : 1.0;
}

} // namespace

UsageRing::UsageRing(HoveredSegment &hovered, QWidget *parent)
    : UsageRing(hovered, Metrics {}, parent)
{ }

UsageRing::UsageRing(HoveredSegment &hovered, Metrics metrics, QWidget *parent)
    : QWidget(parent)
    , m_hovered(hovered)
    , m_metrics(metrics)
{
    setObjectName(QStringLiteral("overview.ring"));
    // Without tracking, move events would arrive only while a button is held.
    setMouseTracking(true);
    setFixedSize(sizeHint());
    for (QVariantAnimation *animation : { &m_change, &m_fade }) {
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }
    m_change.setDuration(kChangeMs);
    m_fade.setDuration(kFadeMs);
    // The ring keeps a reference to the hovered object, which must therefore outlive it.
    connect(&m_hovered, &HoveredSegment::changed, this, &UsageRing::hoverChanged);
}

QSize UsageRing::sizeHint() const
{
    const int side = int(std::ceil(m_metrics.diameter));
    return { side, side };
}

void UsageRing::setData(std::vector<UsageSegment> segments, ScanReport::Capacity capacity)
{
    if (m_hasData && segments == m_segments && capacity == m_capacity)
        return;
    // Compared before the new values replace the stored ones. The first data never counts as a
    // move, so it appears without animation.
    const bool moved = m_hasData && changeShows(m_segments, m_capacity, segments, capacity, m_metrics);
    const bool first = !m_hasData;
    // Free space that moves by less than a pixel of the ring and a digit of its texts repaints nothing.
    if (!first && !moved && m_change.state() != QAbstractAnimation::Running) {
        m_segments = std::move(segments);
        m_capacity = capacity;
        if (const QString text = accessibleText(); text != accessibleName()) {
            setAccessibleName(text);
            update();
        }
        return;
    }
    // Both start values must be read while the old data is stored and the old animation still
    // runs. A share going from 0.4 to 0.6 that is interrupted at progress 0.5 restarts from 0.5,
    // so the ring does not jump.
    m_fromSegments = shownSegments();
    m_fromShare = m_hasData ? m_fromShare + (shareOf(m_capacity) - m_fromShare) * eased(m_change) : 0;
    m_segments = std::move(segments);
    m_capacity = capacity;
    m_hasData = true;
    m_change.stop();
    if (moved && isVisible() && !LookOptions::reduceMotion())
        m_change.start();
    setAccessibleName(accessibleText());
    update();
}

UsageRing::Shape UsageRing::shape(const std::vector<UsageSegment> &segments, const ScanReport::Capacity &capacity,
                                  const Metrics &metrics)
{
    return shapeFor(segments, shareOf(capacity), capacity.totalBytes == 0, metrics);
}

bool UsageRing::changeShows(const std::vector<UsageSegment> &fromSegments, const ScanReport::Capacity &from,
                            const std::vector<UsageSegment> &toSegments, const ScanReport::Capacity &to,
                            const Metrics &metrics)
{
    // The slice counts must be equal before the loop below indexes both lists with one counter.
    if (usedText(from) != usedText(to) || fromSegments.size() != toSegments.size())
        return true;
    // One pixel along the ring's middle line, as a share of the whole circle.
    const double pixel = 1.0 / (std::numbers::pi * std::max(1.0, metrics.diameter - metrics.lineWidth));
    const double fromShare = shareOf(from);
    const double toShare = shareOf(to);
    // At the default sizes the limit is 1 / 263.9 ≈ 0.0038 of the circle.
    if (std::abs(toShare - fromShare) >= pixel)
        return true;
    // Each slice's far edge, where the slices before it end.
    double fromEdge = 0;
    double toEdge = 0;
    for (std::size_t i = 0; i < toSegments.size(); ++i) {
        if (fromSegments[i].id != toSegments[i].id || fromSegments[i].kind != toSegments[i].kind ||
            fromSegments[i].label != toSegments[i].label)
            return true;
        // Fractions are of the used space, so multiplying by the share gives a part of the whole
        // circle: 0.5 of a share of 0.6 ends at 0.3. Summing catches small shifts that add up
        // along the ring.
        fromEdge += fromSegments[i].fraction * fromShare;
        toEdge += toSegments[i].fraction * toShare;
        if (std::abs(toEdge - fromEdge) >= pixel)
            return true;
    }
    return false;
}

std::string UsageRing::usedText(const ScanReport::Capacity &capacity)
{
    if (capacity.totalBytes == 0)
        return "0%";
    const double share = shareOf(capacity);
    // A disk with 99.7 % used and some space free says 99%, not a rounded 100%.
    if (capacity.usedBytes < capacity.totalBytes && share >= 0.995)
        return "99%";
    return Format::percent(share);
}

// Returns a pointer into m_segments, valid until setData replaces them. It is also null when the
// hovered id matches none of this ring's slices, and the middle then shows the used share.
const UsageSegment *UsageRing::hoveredSegment() const
{
    const auto &id = m_hovered.id();
    if (!id)
        return nullptr;
    const auto found =
        std::find_if(m_segments.begin(), m_segments.end(), [&](const UsageSegment &s) { return s.id == *id; });
    return found == m_segments.end() ? nullptr : &*found;
}

std::pair<QString, QString> UsageRing::centreTexts() const
{
    if (const UsageSegment *segment = hoveredSegment())
        return { qtText(Format::decimalBytes(segment->bytes)), qtText(segment->label) };
    return { qtText(usedText(m_capacity)), tr("used") };
}

QString UsageRing::accessibleText() const
{
    // Each slice by its share of the used space, the figure the list of categories beside the ring shows.
    std::string text = usedText(m_capacity) + " used";
    for (const auto &segment : m_segments)
        text += ", " + segment.label + " " + Format::percent(segment.fraction);
    text += ", free " + Format::bytes(m_capacity.freeBytes);
    return qtText(text);
}

// While a change runs, slices grow from where they were (a new one from nothing) to where they go.
std::vector<UsageSegment> UsageRing::shownSegments() const
{
    if (m_change.state() != QAbstractAnimation::Running)
        return m_segments;
    const double t = eased(m_change);
    std::vector<UsageSegment> shown = m_segments;
    // Only the new slices are walked, so one that has gone disappears at once. A slice going from
    // 0.2 to 0.6 stands at 0.4 at half progress.
    for (auto &segment : shown) {
        const auto before = std::find_if(m_fromSegments.begin(), m_fromSegments.end(),
                                         [&](const UsageSegment &s) { return s.id == segment.id; });
        const double from = before == m_fromSegments.end() ? 0 : before->fraction;
        segment.fraction = from + (segment.fraction - from) * t;
    }
    return shown;
}

double UsageRing::opacityOf(const std::string &id) const
{
    const auto &hovered = m_hovered.id();
    const double target = !hovered || *hovered == id ? 1.0 : kFaded;
    const auto before = m_fromOpacity.find(id);
    if (before == m_fromOpacity.end())
        return target;
    return before->second + (target - before->second) * eased(m_fade);
}

void UsageRing::hoverChanged()
{
    std::map<std::string, double> now;
    for (const auto &segment : m_segments)
        now[segment.id] = opacityOf(segment.id);
    // Without slices the used part is one arc with this id, which the loop above does not cover.
    now["used"] = opacityOf("used");
    m_fromOpacity = std::move(now);
    m_fade.stop();
    if (isVisible() && !LookOptions::reduceMotion())
        m_fade.start();
    update();
}

void UsageRing::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    // Tests against the settled shape, even while a change is being animated, and uses the
    // stretches because they leave no gaps between slices.
    const auto id = UsageRingGeometry::hitSegment(at.x(), at.y(), shape(m_segments, m_capacity, m_metrics).stretches,
                                                  m_metrics.diameter, m_metrics.lineWidth, kSlack);
    m_hovered.set(id);
    QWidget::mouseMoveEvent(event);
}

void UsageRing::leaveEvent(QEvent *event)
{
    // No move event arrives once the pointer is outside, so the mark is cleared here.
    m_hovered.set(std::nullopt);
    QWidget::leaveEvent(event);
}

void UsageRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = eased(m_change);
    const double share = m_fromShare + (shareOf(m_capacity) - m_fromShare) * t;
    const Shape shape = shapeFor(shownSegments(), share, m_capacity.totalBytes == 0, m_metrics);
    // A stroke is centred on its path; moving the circle in by half a line width keeps the outer
    // edge inside the widget.
    const double inset = m_metrics.lineWidth / 2;
    const QRectF circle = QRectF(0, 0, m_metrics.diameter, m_metrics.diameter).adjusted(inset, inset, -inset, -inset);
    if (shape.track)
        stroke(painter, circle, *shape.track, Theme::canvasLine.resolve(this), m_metrics.lineWidth);
    paintUsed(painter, shape);
    paintCentre(painter);
}

// The slices meet with straight joints; only the used part's two outer ends are rounded, by masking the
// flat-capped slices with one round-capped stroke.
void UsageRing::paintUsed(QPainter &painter, const Shape &shape) const
{
    const Look look = lookOf(this);
    const auto colors = ChartPalette::colors(m_segments);
    const auto colorOf = [&](const std::string &id, double opacity) {
        return ChartPalette::color(colors, id).resolve(look, opacity);
    };
    const double inset = m_metrics.lineWidth / 2;
    const QRectF circle = QRectF(0, 0, m_metrics.diameter, m_metrics.diameter).adjusted(inset, inset, -inset, -inset);
    // The dot is too short to show several slices, so it takes the colour of the first arc.
    if (shape.dot) {
        const std::string first = shape.arcs.empty() ? std::string("used") : shape.arcs.front().id;
        stroke(painter, circle, *shape.dot, colorOf(first, opacityOf(first)), m_metrics.lineWidth);
        return;
    }
    if (!shape.mask)
        return;
    std::vector<RingStroke::Piece> pieces;
    for (const Arc &arc : shape.arcs)
        pieces.push_back({ arc.from, arc.to, colorOf(arc.id, opacityOf(arc.id)) });
    RingStroke::drawJoined(painter, size(), devicePixelRatioF(), circle, pieces, shape.mask->from, shape.mask->to,
                           m_metrics.lineWidth);
}

void UsageRing::paintCentre(QPainter &painter) const
{
    const auto [value, caption] = centreTexts();
    const bool hovering = hoveredSegment() != nullptr;
    // At the default sizes the text gets 96 - 24 - 12 = 60 px.
    const double room = m_metrics.diameter - 2 * m_metrics.lineWidth - 12;
    QFont valueFont = OverviewText::semibold(hovering ? TextStyle::title2 : TextStyle::title);
    const QString valueText = fitted(valueFont, value, room);

    QFont captionFont = Typography::font(TextStyle::callout);
    // The caption may wrap onto two lines, so it shrinks only when wider than both together: 150
    // px against 120 px gives a factor of 0.8.
    const double natural = QFontMetricsF(captionFont).horizontalAdvance(caption);
    if (natural > 2 * room)
        captionFont.setPixelSize(
            std::max(1, int(captionFont.pixelSize() * std::max(kMinimumScale, 2 * room / natural))));
    const QFontMetricsF valueMetrics(valueFont);
    const QFontMetricsF captionMetrics(captionFont);
    QRectF captionBox = captionMetrics.boundingRect(QRectF(0, 0, room, 2 * captionMetrics.lineSpacing()),
                                                    Qt::AlignHCenter | Qt::TextWordWrap, caption);
    captionBox.setHeight(std::min(captionBox.height(), 2 * captionMetrics.lineSpacing()));
    const double stack = valueMetrics.height() + captionBox.height();
    const double top = (height() - stack) / 2;
    const double left = (width() - room) / 2;

    painter.setFont(valueFont);
    painter.setPen(Theme::ink.resolve(this));
    painter.drawText(QRectF(left, top, room, valueMetrics.height()), Qt::AlignHCenter | Qt::AlignVCenter, valueText);
    painter.setFont(captionFont);
    painter.setPen(Theme::inkSecondary.resolve(this));
    painter.drawText(QRectF(left, top + valueMetrics.height(), room, captionBox.height()),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, caption);
}

} // namespace sorvik

#include "moc_UsageRing.cpp"
