/*
 * Draws a small picture of an app window from plain shapes, in colours handed in by the caller.
 * The static paint() does all the work, so it serves both the widget's own paintEvent() and
 * callers that draw into another widget. Positions are mostly fixed pixels, while the sidebar,
 * card and bars also depend on the width, so the picture suits sizes near the tiles' 76 by 50. It
 * fills square corners; rounding is left to the caller's clip.
 */
#include "SorvikUI/appearance/MiniWindow.h"

#include "SorvikUI/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace sorvik {
namespace {

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

void capsule(QPainter &painter, const QRectF &rect, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
}

// Arcs from the top, clockwise; fractions of the whole circle.
void arc(QPainter &painter, const QRectF &circle, double from, double to, const QColor &color)
{
    QPen pen(color, 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock, hence the
    // 90 and the negative span. From 0 to 0.46 gives a start of 1440 and a span of -2650.
    const int start = qRound((90 - from * 360) * 16);
    const int span = qRound(-(to - from) * 360 * 16);
    painter.drawArc(circle, start, span);
}

void ring(QPainter &painter, const QRectF &frame, const MiniWindow::Palette &palette, const QColor &accent)
{
    QPen track(palette.line, 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(track);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(frame);
    // Each arc starts where the last one ends, and flat caps keep them from running into each
    // other. The remaining 18 % of the circle shows the track.
    arc(painter, frame, 0, 0.46, accent);
    arc(painter, frame, 0.46, 0.7, palette.orange);
    arc(painter, frame, 0.7, 0.82, palette.yellow);
}

void card(QPainter &painter, const QRectF &rect, const MiniWindow::Palette &palette, const QColor &accent)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.raised);
    painter.drawRoundedRect(rect, 3, 3);
    painter.setPen(QPen(palette.line, 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(0.25, 0.25, -0.25, -0.25), 2.75, 2.75);

    const double cw = rect.width();
    const QRectF ringFrame(rect.left() + 5, rect.center().y() - 7.5, 15, 15);
    ring(painter, ringFrame, palette, accent);
    const double barsLeft = ringFrame.right() + 5;
    // Two bars of 3 with a gap of 3 are 9 high, so starting 4.5 above the centre lines them up
    // with the ring.
    const double barsTop = rect.center().y() - 4.5;
    capsule(painter, QRectF(barsLeft, barsTop, 0.36 * cw, 3), withOpacity(palette.ink, 0.75));
    capsule(painter, QRectF(barsLeft, barsTop + 6, 0.26 * cw, 3), withOpacity(palette.ink, 0.25));
}

} // namespace

const MiniWindow::Palette &MiniWindow::Palette::light()
{
    // Filled by position: the order must follow the fields of Palette, or colours swap places
    // without a compile error.
    static const Palette palette { QColor(255, 247, 224), QColor(255, 252, 242), QColor(240, 226, 188),
                                   QColor(241, 235, 220), QColor(43, 33, 18),    QColor(237, 139, 0),
                                   QColor(237, 190, 0) };
    return palette;
}

const MiniWindow::Palette &MiniWindow::Palette::dark()
{
    static const Palette palette { QColor(29, 25, 18),    QColor(40, 35, 26),   QColor(58, 50, 36),  QColor(42, 38, 31),
                                   QColor(245, 238, 219), QColor(255, 164, 36), QColor(255, 211, 36) };
    return palette;
}

// Only a reference to the palette is kept, so it must outlive the widget. light() and dark()
// return statics, which do; a temporary would not.
MiniWindow::MiniWindow(const Palette &palette, QWidget *parent)
    : QWidget(parent)
    , m_palette(palette)
{ }

void MiniWindow::paint(QPainter &painter, const QRectF &rect, const Palette &palette, const QColor &accent)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates count from the miniature's own corner; restore() at the end undoes
    // this for the caller, who may paint a second layer.
    painter.translate(rect.topLeft());
    const double w = rect.width();
    const double h = rect.height();
    const double sw = 0.3 * w;

    painter.fillRect(QRectF(0, 0, w, h), palette.canvas);
    painter.fillRect(QRectF(0, 0, sw, h), palette.sidebar);

    const QColor dots[] = { QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64) };
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(dots[i]);
        painter.drawEllipse(QRectF(4 + i * 5.5, 4, 3.5, 3.5));
    }

    capsule(painter, QRectF(4, 13, sw - 8, 4), accent);
    // Uneven lengths make the rows look like text. At a width of 76 the sidebar is 22.8 wide and
    // the rows are 10.8, 8.8 and 11.8.
    const double widths[] = { sw - 12, sw - 14, sw - 11 };
    for (int i = 0; i < 3; ++i)
        capsule(painter, QRectF(4, 20 + i * 6, widths[i], 3), withOpacity(palette.ink, 0.22));

    // At 76 by 50 the card is 43.2 by 32, leaving 5 free on the left and right and 6 below.
    card(painter, QRectF(sw + 5, 12, w - sw - 10, h - 18), palette, accent);
    painter.restore();
}

void MiniWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_palette, Theme::accent.resolve(this));
}

} // namespace sorvik

#include "moc_MiniWindow.cpp"
