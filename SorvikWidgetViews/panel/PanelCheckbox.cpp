/*
 * Paints the box by hand at the left edge and gives the rest of the row to a child widget held by
 * a layout. Clicks leave the checked state alone, so the box shows what was last set from code.
 */
#include "SorvikWidgetViews/panel/PanelCheckbox.h"

#include "SorvikUI/controls/PointerCursor.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace sorvik {

PanelCheckbox::PanelCheckbox(bool on, QWidget *content, const WidgetPalette &palette, QWidget *parent)
    : QAbstractButton(parent)
    , m_palette(palette)
    , m_content(content)
{
    setCheckable(true);
    setChecked(on);
    auto *row = new QHBoxLayout(this);
    // The box is painted, not laid out, so a left margin of 14 + 10 = 24 px keeps the content
    // clear of it.
    row->setContentsMargins(boxSize + spacing, 0, 0, 0);
    row->setSpacing(0);
    content->setParent(this);
    // The content covers the row beyond the margin and could otherwise take the presses meant for
    // the button.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(content);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    PointerCursor::apply(this);
}

QSize PanelCheckbox::sizeHint() const
{
    return layout()->sizeHint();
}

QSize PanelCheckbox::minimumSizeHint() const
{
    return layout()->minimumSize();
}

// QAbstractButton calls this on a click, and its own version would flip the state; clicked() is
// still emitted.
void PanelCheckbox::nextCheckState()
{
    // The owner decides the new value and draws the row again.
}

void PanelCheckbox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, (height() - boxSize) / 2.0, boxSize, boxSize);
    QPainterPath shape;
    shape.addRoundedRect(box, 4, 4);
    if (isOn()) {
        painter.fillPath(shape, m_palette.blue);
        QPainterPath mark;
        mark.moveTo(box.left() + 3.6, box.top() + 7.3);
        mark.lineTo(box.left() + 6.0, box.top() + 9.7);
        mark.lineTo(box.left() + 10.6, box.top() + 4.5);
        painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(mark);
        return;
    }
    painter.fillPath(shape, m_palette.control);
    QColor edge = m_palette.secondaryText();
    edge.setAlphaF(0.6f);
    QPainterPath inner;
    // Half a pixel inwards, so the 1 px pen centred on this path stays inside the box.
    inner.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(inner);
}

} // namespace sorvik

#include "moc_PanelCheckbox.cpp"
