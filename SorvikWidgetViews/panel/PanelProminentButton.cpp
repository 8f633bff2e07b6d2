/*
 * Paints the capsule, the pressed shade and the label in that order, over the whole widget. The
 * preferred width follows the text plus an inset on both sides, and the label is elided when the
 * widget is narrower than that.
 */
#include "SorvikWidgetViews/panel/PanelProminentButton.h"

#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/theme/Typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace sorvik {
namespace {

constexpr int kButtonInset = 12;

} // namespace

PanelProminentButton::PanelProminentButton(const QString &text, const QColor &color, int height, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(color)
    , m_height(height)
{
    setText(text);
    setFont(Typography::font(13));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    PointerCursor::apply(this);
}

QSize PanelProminentButton::sizeHint() const
{
    // Rounded up with a spare pixel, so that eliding by whole pixels does not cut a label that
    // fits: 50.3 px gives 51 + 24 + 1 = 76.
    return { int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 2 * kButtonInset + 1, m_height };
}

QSize PanelProminentButton::minimumSizeHint() const
{
    return { 2 * kButtonInset, m_height };
}

void PanelProminentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, so the capsule and its label fade together.
    if (!isEnabled())
        painter.setOpacity(0.4);
    // A capsule: the rounding is half the height, whatever height the caller asks for.
    const qreal radius = height() / 2.0;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(shape, m_color);
    // Black at 38 of 255, about 15 %, darkens whatever colour the caller chose.
    if (isDown())
        painter.fillPath(shape, QColor(0, 0, 0, 38));
    painter.setPen(Qt::white);
    const QRect label = rect().adjusted(kButtonInset, 0, -kButtonInset, 0);
    painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, label.width()));
}

} // namespace sorvik

#include "moc_PanelProminentButton.cpp"
