/*
 * Draws used space over time, either as a line against a starting value or as bars of change, with
 * axes and a hover box. setData() stores the points and derives the bars. Painting and hovering
 * then both go through frame(), which works out the plot rectangle and the value ranges from the
 * current size and data, so pixels and dates convert the same way in both. The hover is kept as a
 * date, not a pixel, and its text comes from hoverLines(), whose order paintHover() depends on.
 */
#include "Disk_Sorvik/overview/cards/ChangeGraph.h"

#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/theme/ChartPalette.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/files/WidgetFormat.h"
#include "shared/text/Format.h"
#include "shared/text/IcuSupport.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvik {
namespace {

using namespace std::chrono_literals;

constexpr char kMinus[] = "\u2212";
constexpr int kAxisWidth = 56;
constexpr int kAxisHeight = 18;
constexpr double kTop = 4;

double seconds(SystemTime t)
{
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// Brings an unsigned size into the signed range, so that subtracting two results cannot overflow:
// both lie between 0 and the largest signed value.
std::int64_t capped(std::uint64_t bytes)
{
    return std::int64_t(std::min<std::uint64_t>(bytes, std::uint64_t(std::numeric_limits<std::int64_t>::max())));
}

// A step of 1, 2 or 5 times a power of ten that leaves about three marks in the span.
double niceStep(double span)
{
    if (span <= 0)
        return 1;
    // A span of 20 gives raw 5 and power 1, so the step is 5. A span of 100 gives raw 25 and power
    // 10, and the first candidate that reaches 25 is 50.
    const double raw = span / 4;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : { 1.0, 2.0, 5.0, 10.0 }) {
        if (factor * power >= raw)
            return factor * power;
    }
    return 10 * power;
}

QColor secondary(const QWidget *widget, double opacity)
{
    return Theme::inkSecondary.resolve(lookOf(widget), opacity);
}

QColor changeText(const QWidget *widget, std::int64_t change)
{
    return (change < 0 ? ChartPalette::shrank : ChartPalette::grew).resolve(widget);
}

} // namespace

// Maps between data and widget coordinates for one size and one set of data. x0 and x1 are seconds
// since the clock's epoch, y0 and y1 are bytes. frame() builds it when needed and it is not kept,
// so it cannot go stale after a resize or new data.
struct ChangeGraph::Frame
{
    QRectF plot;
    double x0 = 0;
    double x1 = 1;
    double y0 = 0;
    double y1 = 1;

    double x(SystemTime t) const
    {
        const double span = x1 - x0;
        // With no time span, as for a single point dated now, positions fall on the right edge
        // instead of dividing by zero.
        return span <= 0 ? plot.right() : plot.left() + (seconds(t) - x0) / span * plot.width();
    }
    double y(double value) const { return plot.bottom() - (value - y0) / (y1 - y0) * plot.height(); }
    SystemTime time(double px) const
    {
        // The inverse of x(). A pixel right of the plot, over the value labels, gives a time after
        // x1.
        const double at = x0 + (px - plot.left()) / std::max(plot.width(), 1.0) * (x1 - x0);
        return SystemTime(std::chrono::duration_cast<SystemTime::duration>(std::chrono::duration<double>(at)));
    }
};

ChangeGraph::ChangeGraph(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("overview.change.graph"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without tracking, Qt sends mouse moves just while a button is pressed, and plain hovering
    // would show nothing.
    setMouseTracking(true);
}

void ChangeGraph::setData(std::vector<UsagePoint> points, std::uint64_t baseline, ChangePeriod period,
                          ChangeChart style, SystemTime now, ActivityCalendar calendar)
{
    m_points = std::move(points);
    m_baseline = baseline;
    m_period = period;
    m_style = style;
    m_now = now;
    m_calendar = std::move(calendar);
    // The arguments have been moved from by now, so the bars are made from the members. In the
    // other styles m_bars is emptied. m_hovered is left alone, so a hover survives a refresh and
    // is matched to the new data at the next paint.
    m_bars = style == ChangeChart::bars ? ChangeChartData::bars(m_points, period, now, m_calendar)
                                        : std::vector<ChangeBar>();
    const QString kind = style == ChangeChart::bars ? tr("Change per period") : tr("Used space over the period");
    setAccessibleName(kind);
    update();
}

// Includes the starting value, so its dashed rule is in view even when the points lie far from it.
// With a start of 100 GB and points from 80 to 140 GB the pad is 9 GB and the range 71 to 149 GB,
// provided kMinimumPad is no larger; the low end stops at 0.
std::pair<double, double> ChangeGraph::lineDomain(const std::vector<UsagePoint> &points, std::uint64_t baseline)
{
    double low = double(baseline);
    double high = double(baseline);
    for (const auto &point : points) {
        low = std::min(low, double(point.usedBytes));
        high = std::max(high, double(point.usedBytes));
    }
    const double pad = std::max((high - low) * 0.15, kMinimumPad);
    return { std::max(low - pad, 0.0), high + pad };
}

// Gives half the height of a range centred on zero. A largest bar of 8 GB yields 10 GB, so frame()
// sets the axis from -10 to 10 GB, provided kMinimumPad is no more than the 2 GB added.
double ChangeGraph::barDomain(const std::vector<ChangeBar> &bars)
{
    double largest = 0;
    for (const auto &bar : bars)
        largest = std::max(largest, std::abs(double(bar.changeBytes)));
    return largest + std::max(0.25 * largest, kMinimumPad);
}

std::optional<UsagePoint> ChangeGraph::nearestPoint(const std::vector<UsagePoint> &points, SystemTime date)
{
    std::optional<UsagePoint> best;
    double bestDistance = 0;
    for (const auto &point : points) {
        const double distance = std::abs(seconds(point.date) - seconds(date));
        // The strict comparison lets the earlier point in the list win a tie.
        if (!best || distance < bestDistance) {
            best = point;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<ChangeBar> ChangeGraph::barAt(const std::vector<ChangeBar> &bars, SystemTime date)
{
    for (const auto &bar : bars) {
        // The end is excluded, so a date where one bar ends and the next begins belongs to the
        // later bar.
        if (bar.start <= date && date < bar.end)
            return bar;
    }
    return std::nullopt;
}

QString ChangeGraph::signedSize(std::int64_t bytes, bool compact)
{
    // Zero has no sign here, unlike in ChangeCard::amountText().
    if (bytes == 0)
        return QStringLiteral("0");
    const std::uint64_t magnitude = bytes < 0 ? std::uint64_t(-(bytes + 1)) + 1 : std::uint64_t(bytes);
    const std::string size = compact ? WidgetFormat::compactBytes(magnitude) : Format::bytes(magnitude);
    return qtText((bytes < 0 ? kMinus : "+") + size);
}

ChangeGraph::Frame ChangeGraph::frame() const
{
    Frame frame;
    // The right 56 pixels hold the value labels and the bottom 18 the time labels: a widget 400
    // wide leaves a plot of 344. The sizes stop at 0 when the widget is smaller than these
    // margins.
    frame.plot = QRectF(0, kTop, std::max(0, width() - kAxisWidth), std::max(0.0, height() - kAxisHeight - kTop));
    if (m_style == ChangeChart::bars) {
        frame.x0 = seconds(m_bars.empty() ? m_now : m_bars.front().start);
        frame.x1 = seconds(m_bars.empty() ? m_now : m_bars.back().end);
        const double half = barDomain(m_bars);
        frame.y0 = -half;
        frame.y1 = half;
        // Room for the labels above and below the tallest bars.
        if (barsLabelled(m_bars))
            frame.plot.adjust(0, 12, 0, -12);
    } else {
        frame.x0 = seconds(m_points.empty() ? m_now : m_points.front().date);
        // The line's range ends at now, not at the last point, so an older last sample leaves a
        // gap at the right edge.
        frame.x1 = seconds(m_now);
        std::tie(frame.y0, frame.y1) = lineDomain(m_points, m_baseline);
    }
    return frame;
}

std::vector<SystemTime> ChangeGraph::timeMarks() const
{
    const Frame f = frame();
    const auto from = SystemTime(std::chrono::duration_cast<SystemTime::duration>(std::chrono::duration<double>(f.x0)));
    const auto to = SystemTime(std::chrono::duration_cast<SystemTime::duration>(std::chrono::duration<double>(f.x1)));
    std::vector<SystemTime> marks;
    if (m_period == ChangePeriod::hour || m_period == ChangePeriod::day) {
        // From the start of the first local hour: every quarter hour, or every hour divisible by six.
        const bool quarters = m_period == ChangePeriod::hour;
        const auto step = std::chrono::duration_cast<SystemTime::duration>(quarters ? 15min : 60min);
        // An hour chart starting at 10:20 walks from 10:00 in quarter hours, drops 10:00 and 10:15
        // as too early and marks 10:30, 10:45 and so on. In a day chart the step is one hour, and
        // hours 0, 6, 12 and 18 are kept.
        for (SystemTime at = m_calendar.startOfHour(from).value_or(from); at <= to && marks.size() < 64; at += step) {
            if (at >= from && (quarters || m_calendar.fields(at).hour % 6 == 0))
                marks.push_back(at);
        }
        return marks;
    }
    const int everyDays = m_period == ChangePeriod::month ? 7 : 1;
    // Local days can last 23 or 25 hours when clocks change, so adding 24 hours could miss the
    // next midnight. 30 hours after a day's start lies within the next day, and startOfDay()
    // brings it back to that day's beginning. A chart starting on Tuesday at 15:00 gets its first
    // mark where Wednesday starts.
    SystemTime at = m_calendar.startOfDay(from);
    if (at < from)
        at = m_calendar.startOfDay(at + 30h);
    // A day that starts where the chart ends has nothing drawn after its label.
    while (at < to && marks.size() < 64) {
        marks.push_back(at);
        for (int i = 0; i < everyDays; ++i)
            at = m_calendar.startOfDay(at + 30h);
    }
    return marks;
}

QString ChangeGraph::timeLabel(SystemTime date) const
{
    const char *skeleton = "EEE";
    switch (m_period) {
    case ChangePeriod::hour:
        skeleton = "jmm";
        break;
    case ChangePeriod::day:
        skeleton = "j";
        break;
    case ChangePeriod::week:
        break;
    case ChangePeriod::month:
        skeleton = "dMMM";
        break;
    }
    return qtText(icu_support::skeletonDate(date, skeleton, {}));
}

QString ChangeGraph::hoverDate(SystemTime date) const
{
    const bool days = m_period == ChangePeriod::week || m_period == ChangePeriod::month;
    return qtText(icu_support::skeletonDate(date, days ? "EEEdMMM" : "jmm", {}));
}

void ChangeGraph::hoverAt(double x)
{
    const Frame f = frame();
    std::optional<SystemTime> hovered;
    if (!m_points.empty())
        hovered = f.time(x);
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    update();
}

void ChangeGraph::hoverEnded()
{
    if (!m_hovered)
        return;
    m_hovered.reset();
    update();
}

// The first line is a date and the last a signed change, and paintHover() styles them by those
// places. An empty list means nothing is drawn: there is no hover, no bar covers the date, or
// there are no points.
QStringList ChangeGraph::hoverLines() const
{
    if (!m_hovered)
        return {};
    if (m_style == ChangeChart::bars) {
        const auto bar = barAt(m_bars, *m_hovered);
        if (!bar)
            return {};
        return { hoverDate(bar->start), signedSize(bar->changeBytes) };
    }
    const auto point = nearestPoint(m_points, *m_hovered);
    if (!point)
        return {};
    const std::int64_t change = capped(point->usedBytes) - capped(m_baseline);
    return { hoverDate(point->date), tr("%1 used").arg(qtText(Format::bytes(point->usedBytes))), signedSize(change) };
}

void ChangeGraph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Frame f = frame();
    if (f.plot.width() <= 0 || f.plot.height() <= 0)
        return;
    paintAxes(painter, f);
    if (m_style == ChangeChart::bars)
        paintBars(painter, f);
    else
        paintLine(painter, f);
    paintHover(painter, f);
}

void ChangeGraph::paintAxes(QPainter &painter, const Frame &f) const
{
    const QFont caption = Typography::font(TextStyle::caption);
    painter.setFont(caption);
    const QFontMetricsF metrics(caption);
    const double step = niceStep(f.y1 - f.y0);
    // Starts at the first multiple of the step inside the range. From -10 to 10 GB the step is 5
    // GB, which gives lines at -10, -5, 0, 5 and 10 GB.
    for (double value = std::ceil(f.y0 / step) * step; value <= f.y1; value += step) {
        const double y = f.y(value);
        painter.setPen(QPen(secondary(this, 0.18), 1));
        painter.drawLine(QPointF(f.plot.left(), y), QPointF(f.plot.right(), y));
        const QString label = m_style == ChangeChart::bars ? signedSize(std::int64_t(std::llround(value)))
                                                           : qtText(Format::bytes(std::uint64_t(std::max(value, 0.0))));
        painter.setPen(secondary(this, 1));
        painter.drawText(QRectF(f.plot.right() + 6, y - metrics.height() / 2, kAxisWidth - 6, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, label);
    }
    painter.setPen(secondary(this, 1));
    const double labelTop = height() - kAxisHeight + 2;
    for (SystemTime mark : timeMarks()) {
        const QString label = timeLabel(mark);
        const double w = metrics.horizontalAdvance(label);
        // Labels are centred on their mark and pushed inwards at the edges. The inner max keeps
        // the upper limit from falling below 0, the lower one, which std::clamp does not allow.
        const double x = std::clamp(f.x(mark) - w / 2, 0.0, std::max(0.0, f.plot.right() - w));
        painter.drawText(QPointF(x, labelTop + metrics.ascent()), label);
    }
}

void ChangeGraph::paintLine(QPainter &painter, const Frame &f) const
{
    const Look look = lookOf(this);
    const double start = f.y(double(m_baseline));
    QPen rule(secondary(this, 0.45), 1);
    rule.setDashPattern({ 3, 3 });
    painter.setPen(rule);
    painter.drawLine(QPointF(f.plot.left(), start), QPointF(f.plot.right(), start));

    for (const ChangeSegment &segment : ChangeChartData::segments(m_points, m_baseline)) {
        QColor color = segment.side == ChangeSegment::Side::grew ? ChartPalette::lineGrew.resolve(look)
            : segment.side == ChangeSegment::Side::shrank        ? ChartPalette::lineShrank.resolve(look)
                                                                 : Theme::inkSecondary.resolve(look);
        QPainterPath line;
        QPainterPath band;
        for (std::size_t i = 0; i < segment.points.size(); ++i) {
            const QPointF at(f.x(segment.points[i].date), f.y(double(segment.points[i].usedBytes)));
            if (i == 0) {
                line.moveTo(at);
                band.moveTo(at.x(), start);
            }
            line.lineTo(at);
            band.lineTo(at);
        }
        band.lineTo(f.x(segment.points.back().date), start);
        band.closeSubpath();
        QColor fill = color;
        fill.setAlphaF(segment.side == ChangeSegment::Side::grew ? 0.14f : 0.18f);
        painter.fillPath(band, fill);
        QPen pen(color, 2);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        painter.strokePath(line, pen);
    }
    if (m_points.empty())
        return;
    const UsagePoint &last = m_points.back();
    // A last value equal to the start takes the growth colour, while segments on neither side use
    // the neutral ink.
    const QColor dot = (last.usedBytes < m_baseline ? ChartPalette::lineShrank : ChartPalette::lineGrew).resolve(look);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    painter.drawEllipse(QPointF(f.x(last.date), f.y(double(last.usedBytes))), 3.1, 3.1);
}

void ChangeGraph::paintBars(QPainter &painter, const Frame &f) const
{
    const Look look = lookOf(this);
    const double zero = f.y(0);
    painter.setPen(QPen(secondary(this, 0.45), 1));
    painter.drawLine(QPointF(f.plot.left(), zero), QPointF(f.plot.right(), zero));
    const bool labelled = barsLabelled(m_bars);
    const QFont font = Typography::font(TextStyle::caption2);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    for (const ChangeBar &bar : m_bars) {
        const double span = seconds(bar.end) - seconds(bar.start);
        // Each side gives up 12 percent of the bar's slot. For seven equal bars in a plot 350 wide
        // the slot is 50, so 6 is cut from both sides and the bar is 38 wide.
        const double left = f.x(bar.start) + 0.12 * span / std::max(f.x1 - f.x0, 1.0) * f.plot.width();
        const double right = f.x(bar.end) - 0.12 * span / std::max(f.x1 - f.x0, 1.0) * f.plot.width();
        const double top = f.y(double(bar.changeBytes));
        QColor color = (bar.changeBytes < 0 ? ChartPalette::barShrank : ChartPalette::barGrew).resolve(look);
        color.setAlphaF(bar.inProgress ? 0.55f : 1.0f);
        painter.fillRect(QRectF(QPointF(left, std::min(top, zero)), QPointF(right, std::max(top, zero))), color);
        if (!labelled)
            continue;
        const QString label = signedSize(bar.changeBytes, true);
        const double w = metrics.horizontalAdvance(label);
        // Text is placed by its baseline, so the ascent is added below a shrinking bar and the
        // descent taken off above a growing one. The labels use the 12 pixels that frame() sets
        // aside at the top and bottom.
        const double y = bar.changeBytes < 0 ? std::max(top, zero) + 2 + metrics.ascent()
                                             : std::min(top, zero) - 2 - metrics.descent();
        painter.setPen(secondary(this, 1));
        painter.drawText(QPointF((left + right) / 2 - w / 2, y), label);
    }
}

void ChangeGraph::paintHover(QPainter &painter, const Frame &f) const
{
    const QStringList lines = hoverLines();
    if (lines.isEmpty())
        return;
    double x = 0;
    std::int64_t change = 0;
    if (m_style == ChangeChart::bars) {
        // Dereferenced without a test because hoverLines() returned text, which means it found a
        // bar, or in the other branch a point, for the same date.
        const auto bar = *barAt(m_bars, *m_hovered);
        x = f.x(bar.start + (bar.end - bar.start) / 2);
        change = bar.changeBytes;
        painter.setPen(QPen(secondary(this, 0.3), 1));
    } else {
        const auto point = *nearestPoint(m_points, *m_hovered);
        x = f.x(point.date);
        change = capped(point.usedBytes) - capped(m_baseline);
        painter.setPen(QPen(secondary(this, 0.5), 1));
    }
    painter.drawLine(QPointF(x, f.plot.top()), QPointF(x, f.plot.bottom()));

    const QFont caption = Typography::font(TextStyle::caption);
    const QFont bold = OverviewText::semibold(TextStyle::caption);
    const QFontMetricsF metrics(caption);
    double w = 0;
    for (const QString &line : lines)
        w = std::max(w, QFontMetricsF(&line == &lines.front() ? bold : caption).horizontalAdvance(line));
    const double lineHeight = metrics.height() + 2;
    // Each line height includes a gap of 2, the last of which is removed, and 5 is added above and
    // below. Three lines of 14 make 3 * 16 - 2 + 10 = 56.
    const QSizeF box(w + 16, lines.size() * lineHeight - 2 + 10);
    const double left = std::clamp(x - box.width() / 2, 0.0, std::max(0.0, width() - box.width()));
    const QRectF rect(QPointF(left, 0), box);
    painter.setPen(QPen(Theme::canvasLine.resolve(this), 1));
    painter.setBrush(Theme::canvasRaised.resolve(this));
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    double y = rect.top() + 5;
    for (int i = 0; i < lines.size(); ++i) {
        painter.setFont(i == 0 ? bold : caption);
        const bool last = i == lines.size() - 1;
        painter.setPen(last ? changeText(this, change) : Theme::ink.resolve(this));
        painter.drawText(QPointF(rect.left() + 8, y + metrics.ascent()), lines[i]);
        y += lineHeight;
    }
}

void ChangeGraph::mouseMoveEvent(QMouseEvent *event)
{
    hoverAt(event->position().x());
}

void ChangeGraph::leaveEvent(QEvent *)
{
    hoverEnded();
}

} // namespace sorvik

#include "moc_ChangeGraph.cpp"
