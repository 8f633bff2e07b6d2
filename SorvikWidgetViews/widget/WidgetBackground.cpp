/*
 * Sets the content inside a fixed margin and paints a rounded, single-colour card behind it.
 */
#include "SorvikWidgetViews/widget/WidgetBackground.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace sorvik {

WidgetBackground::WidgetBackground(QWidget *content, QColor color, QWidget *parent)
    : QWidget(parent)
    , m_color(std::move(color))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    layout->setSpacing(0);
    // From here on the content is a child of the card and is deleted with it.
    content->setParent(this);
    layout->addWidget(content);
}

void WidgetBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the rounded shape is filled; the corners outside it stay unpainted here.
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(card, m_color);
}

} // namespace sorvik

#include "moc_WidgetBackground.cpp"
