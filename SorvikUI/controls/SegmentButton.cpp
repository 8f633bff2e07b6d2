/*
 * Paints one checkable segment whose corners depend on its place in the row. paintEvent() starts
 * from a fully rounded box, squares off the half that meets a neighbour, then fills and strokes
 * the resulting shape. The checked state picks the fill and title colours, and the focus picks the
 * outline.
 */
#include "SorvikUI/controls/SegmentButton.h"

#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace sorvik {
namespace {

constexpr int kPadding = 10;
constexpr qreal kRadius = 5;

} // namespace

SegmentButton::SegmentButton(const QString &title, Side side, QWidget *parent)
    : QToolButton(parent)
    , m_side(side)
{
    setText(title);
    setCheckable(true);
    setAutoRaise(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    PointerCursor::apply(this);
}

QSize SegmentButton::sizeHint() const
{
    const QSize title = fontMetrics().size(Qt::TextSingleLine, text());
    // Never lower than 24 pixels: a 14 pixel title gives 22 and is raised to 24, an 18 pixel one
    // gives 26.
    return { title.width() + 2 * kPadding, std::max(title.height() + 8, 24) };
}

void SegmentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    // Square on the sides where a neighbour joins.
    const qreal half = box.width() / 2;
    // A leading segment gets a square right half, a trailing one a square left half, a middle one
    // both, and one that stands alone neither.
    if (m_side == Side::leading || m_side == Side::middle) {
        QPainterPath square;
        square.addRect(box.adjusted(half, 0, 0, 0));
        // united() merges the two into a single outline, so the stroke below draws no line down
        // the middle.
        shape = shape.united(square);
    }
    if (m_side == Side::trailing || m_side == Side::middle) {
        QPainterPath square;
        square.addRect(box.adjusted(0, 0, -half, 0));
        shape = shape.united(square);
    }

    const bool on = isChecked();
    painter.fillPath(shape, (on ? Theme::accent : Theme::tileFill).resolve(this));
    const bool focused = hasFocus();
    painter.setPen(
        QPen(focused ? Theme::accent.resolve(this) : Theme::muted.resolve(lookOf(this), 0.6), focused ? 2 : 1));
    painter.drawPath(shape);
    painter.setPen(on ? QColor(Qt::white) : Theme::ink.resolve(this));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace sorvik

#include "moc_SegmentButton.cpp"
