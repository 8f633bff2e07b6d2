/*
 * Paints the tray icon in layers. The title or the graph is first drawn alone on a transparent
 * image, that image is copied to the result, over a plate when the tray's look is not known, and
 * the badge comes last. Whether a badge shows is settled before anything is drawn, because both
 * the title and the graph make room for it. The title's text is worked out separately and handed
 * in by the caller.
 */
#include "SorvikWidgetViews/icon/MenuBarIcon.h"

#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "SorvikWidgetViews/palette/WidgetPalette.h"
#include "shared/files/WidgetFormat.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace sorvik {
namespace {

// The least divisor in fractions(): a series that peaks at 250,000 reaches a quarter of the half
// height instead of filling it.
constexpr double kQuietPeak = 1'000'000;
constexpr double kBadgeShare = 0.42;
constexpr double kMidlineOpacity = 0.35;

QColor inkFor(std::optional<Look> trayLook)
{
    return Theme::ink.resolve(trayLook.value_or(Look::dark));
}

// The image holds side × ratio pixels, but painters on it work in units of the side: 22 at ratio 2
// gives 44 × 44 pixels with coordinates from 0 to 22.
QImage blankImage(int side, qreal devicePixelRatio)
{
    QImage image(QSize(side, side) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new QImage holds uninitialised memory, so it must be filled before anything is blended
    // onto it.
    image.fill(Qt::transparent);
    return image;
}

// The drawing on a plate of the light look's ink, for a tray whose background is unknown: the
// dark-look ink reads on the plate, and the plate on a light tray (#f2f2f2) and on a dark one alike.
void drawOnPlate(QPainter &painter, const QImage &drawing)
{
    // width() counts pixels, so it is divided back into the painter's units: 44 / 2 = 22.
    const double side = drawing.width() / drawing.devicePixelRatio();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::ink.resolve(Look::light));
    painter.drawRoundedRect(QRectF(0, 0, side, side), side * 0.2, side * 0.2);
    painter.restore();
    painter.drawImage(QPointF(0, 0), drawing);
}

// Where each line of the title may go: one box per line, stacked with a small gap.
struct TitleLayout
{
    QStringList lines;
    QList<double> widths; // room for each line
    QRectF room;
};

// The largest bold size at which every line fits its width and the stack fits the room's height; ink
// is measured tightly so digits use the whole height.
int fittedSize(const TitleLayout &layout)
{
    // Counts down, so the first size that fits is the largest. Two lines with a cap height of 7
    // need 2 × 7 + 2.45 = 16.45 of height. The gap of 0.35 cap must match the one in drawTitle(),
    // or the stack is measured differently from how it is drawn.
    for (int size = 48; size > 4; --size) {
        const QFontMetricsF metrics(Typography::font(size, QFont::DemiBold));
        bool fits = true;
        for (int i = 0; i < layout.lines.size(); ++i)
            fits = fits && metrics.tightBoundingRect(layout.lines[i]).width() <= layout.widths[i];
        const double cap = metrics.capHeight();
        const double height = layout.lines.size() * cap + (layout.lines.size() - 1) * cap * 0.35;
        if (fits && height <= layout.room.height())
            return size;
    }
    // The smallest size, taken even when the text does not fit at it.
    return 5;
}

// One line when that reads larger, else the figure over its unit. With the badge in the top-right
// corner a single line goes below it, while the figure of two lines keeps to its left.
TitleLayout fitTitle(const QString &title, const QRectF &square, double badge)
{
    // In a square of 20 with a badge of 9, the single line gets the full width of 20 but only 11
    // of height.
    TitleLayout single { { title }, {}, square.adjusted(0, badge, 0, 0) };
    single.widths << single.room.width();
    const int space = title.lastIndexOf(QLatin1Char(' '));
    // No space, or only a leading one, leaves no figure to put on a line of its own.
    if (space <= 0)
        return single;
    // Split at the last space, "120 GB" becomes "120" over "GB". Only the upper line gives up the
    // badge's width: 20 - 9 = 11 for the figure, 20 for the unit.
    TitleLayout split { { title.left(space), title.mid(space + 1) }, {}, square };
    split.widths << square.width() - badge << square.width();
    // A tie goes to the single line.
    return fittedSize(split) > fittedSize(single) ? split : single;
}

void drawTitle(QPainter &painter, const QString &title, const QRectF &square, double badge, const QColor &ink)
{
    const TitleLayout layout = fitTitle(title, square, badge);
    const QFont font = Typography::font(fittedSize(layout), QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const double cap = metrics.capHeight();
    const double gap = cap * 0.35;
    const double block = layout.lines.size() * cap + (layout.lines.size() - 1) * gap;
    // y grows downwards and text is placed by its baseline, so the first one lies one cap height
    // below the top of the centred block. With a room from 1 to 21 and two lines of cap 7, that is
    // 1 + (20 - 16.45) / 2 + 7 = 9.775.
    double baseline = layout.room.top() + (layout.room.height() - block) / 2 + cap;
    painter.setFont(font);
    painter.setPen(ink);
    for (int i = 0; i < layout.lines.size(); ++i) {
        const QRectF glyphs = metrics.tightBoundingRect(layout.lines[i]);
        // The ink rarely starts exactly at the drawing position; subtracting glyphs.left() centres
        // the visible ink, not the advance box.
        const double x = layout.room.left() + (layout.widths[i] - glyphs.width()) / 2 - glyphs.left();
        painter.drawText(QPointF(x, baseline), layout.lines[i]);
        baseline += cap + gap;
    }
}

// The two series are scaled apart from each other, so a read bar and a write bar of equal height
// can stand for different rates.
void drawGraph(QPainter &painter, const QRectF &r, const std::vector<LiveRates::Rate> &rates, const QColor &ink)
{
    std::vector<double> reads;
    std::vector<double> writes;
    for (const auto &rate : rates) {
        reads.push_back(rate.read);
        writes.push_back(rate.written);
    }
    const double mid = r.center().y();
    QColor line = ink;
    line.setAlphaF(kMidlineOpacity);
    painter.fillRect(QRectF(r.left(), mid - 0.5, r.width(), 1), line);

    const double bar = r.width() / MenuBarIcon::graphSlots;
    // The midline is one unit high, and the bars start half a unit from its centre, so that unit
    // is taken off before halving and a full bar ends at the edge of r.
    const double half = (r.height() - 1) / 2;
    // One path per series, so neighbouring bars meet without a seam of half-covered pixels.
    const auto drawSeries = [&](const std::vector<double> &fractions, bool up) {
        const auto n = static_cast<double>(fractions.size());
        QPainterPath bars;
        bars.setFillRule(Qt::WindingFill);
        for (std::size_t i = 0; i < fractions.size(); ++i) {
            const double f = fractions[i];
            if (!(f > 0))
                continue;
            // Counting back from the right edge keeps the newest value in the last slot: three
            // values take the last three slots and the rest stay blank.
            const double x = r.right() - (n - double(i)) * bar;
            const double h = f * half;
            bars.addRect(QRectF(x, up ? mid - 0.5 - h : mid + 0.5, bar, h));
        }
        painter.fillPath(bars.simplified(), ink);
    };
    drawSeries(MenuBarIcon::fractions(reads), true);
    drawSeries(MenuBarIcon::fractions(writes), false);
}

void drawBadge(QPainter &painter, const QRectF &r, const QColor &color)
{
    const double w = r.width();
    // The rounded stroke's half width stays inside the corner, so the badge never touches the rest.
    const double pen = w * 0.1;
    const QRectF inner = r.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    QPainterPath triangle;
    triangle.moveTo(inner.center().x(), inner.top());
    triangle.lineTo(inner.right(), inner.bottom() - w * 0.06);
    triangle.lineTo(inner.left(), inner.bottom() - w * 0.06);
    triangle.closeSubpath();
    painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(color);
    painter.drawPath(triangle);
    // The exclamation mark is cut out, so whatever is behind the icon shows through it.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    // In Clear mode the shapes erase whatever they cover and the brush's colour does not matter,
    // but a brush must be set for them to be filled.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // At least one unit wide, so the mark survives small icons: a badge of 6 would give 0.78 and
    // gets 1, while a badge of 9 gets 1.17.
    const double stroke = std::max(w * 0.13, 1.0);
    painter.drawRoundedRect(QRectF(r.left() + (w - stroke) / 2, r.top() + w * 0.33, stroke, w * 0.3), stroke / 2,
                            stroke / 2);
    painter.drawEllipse(QRectF(r.left() + (w - stroke) / 2, r.top() + w * 0.7, stroke, stroke));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

} // namespace

std::string MenuBarIcon::title(MenuBarContent content, const std::optional<VolumeCapacity> &capacity,
                               const FormatContext &context)
{
    // Asked before the capacity, so content without a number gives an empty title, not a dash,
    // even when the capacity is unknown.
    const auto number = menubarcontent::number(content);
    if (!number)
        return {};
    if (!capacity)
        return "—";
    if (*number == MenuBarContentNumber::percent)
        return WidgetFormat::usedShare(capacity->usedBytes(), capacity->totalBytes);
    return WidgetFormat::compactBytes(capacity->freeBytes, context);
}

std::vector<double> MenuBarIcon::fractions(const std::vector<double> &series)
{
    // The size check keeps the iterator from being moved to before the beginning of a short
    // series.
    const auto first = series.size() > std::size_t(graphSlots) ? series.end() - graphSlots : series.begin();
    std::vector<double> clean;
    for (auto it = first; it != series.end(); ++it)
        clean.push_back(std::isfinite(*it) && *it > 0 ? *it : 0.0);
    // Starting from a positive value means an empty or all-zero series never divides by zero. For
    // 500,000 and 2,000,000 the divisor is 2,000,000 and the results are 0.25 and 1.
    double divisor = kQuietPeak;
    for (const double v : clean)
        divisor = std::max(divisor, v);
    for (double &v : clean)
        v = std::min(v / divisor, 1.0);
    return clean;
}

bool MenuBarIcon::showsBadge(MenuBarContent content, bool isLow)
{
    return isLow && content != MenuBarContent::activity;
}

QRectF MenuBarIcon::badgeRect(double side)
{
    // Rounded down to whole units: a side of 22 gives 9.24, so 9, and the badge starts at x = 13.
    const double badge = std::floor(side * kBadgeShare);
    return { side - badge, 0, badge, badge };
}

QRectF MenuBarIcon::graphRect(double side, bool badge)
{
    // At side 22 the height is 12.57. With a badge the graph starts at 9.43, just below the
    // badge's 9; without one it is centred at 4.71. Raising kBadgeShare above 12/28 could make the
    // two overlap.
    const double height = side * graphSize.height() / graphSize.width();
    const double top = badge ? side - height : (side - height) / 2;
    return { 0, top, side, height };
}

QImage MenuBarIcon::image(MenuBarContent content, bool isLow, const std::vector<LiveRates::Rate> &rates,
                          const std::string &title, int side, qreal devicePixelRatio, std::optional<Look> trayLook)
{
    QImage drawing = blankImage(side, devicePixelRatio);
    const QColor ink = inkFor(trayLook);
    const bool badge = showsBadge(content, isLow);
    {
        // The enclosing block ends this painter before the finished drawing is copied below.
        QPainter strokes(&drawing);
        strokes.setRenderHint(QPainter::Antialiasing);
        strokes.setRenderHint(QPainter::TextAntialiasing);
        if (menubarcontent::showsGraph(content)) {
            drawGraph(strokes, graphRect(side, badge), rates, ink);
        } else {
            const double corner = badge ? badgeRect(side).width() : 0;
            drawTitle(strokes, QString::fromStdString(title), QRectF(1, 1, side - 2, side - 2), corner, ink);
        }
    }
    QImage image = blankImage(side, devicePixelRatio);
    QPainter painter(&image);
    if (trayLook)
        painter.drawImage(QPointF(0, 0), drawing);
    else
        drawOnPlate(painter, drawing);
    painter.setRenderHint(QPainter::Antialiasing);
    // Must stay the last step: the cut-out mark erases the plate and the drawing beneath it, and
    // anything painted later could fill it again.
    if (badge)
        drawBadge(painter, badgeRect(side), WidgetPalette(trayLook.value_or(Look::dark)).orange);
    return image;
}

QIcon MenuBarIcon::icon(MenuBarContent content, bool isLow, const std::vector<LiveRates::Rate> &rates,
                        const std::string &title, std::optional<Look> trayLook)
{
    QIcon icon;
    // Each size is laid out anew, not scaled, so the title gets its own best font size and line
    // split. With a ratio of 1 the side is also the pixel size.
    for (const int side : { 16, 22, 24, 32, 44, 48, 64 })
        icon.addPixmap(QPixmap::fromImage(image(content, isLow, rates, title, side, 1, trayLook)));
    return icon;
}

} // namespace sorvik
