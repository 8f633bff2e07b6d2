/*
 * Sets a view inside a 20-pixel margin and fills the whole area behind it with a flat grey chosen
 * by look.
 */
#include "tools/render-pages/Backdrop.h"

#include <QPainter>
#include <QVBoxLayout>

namespace sorvik::render {

Backdrop::Backdrop(QWidget *content, Look look)
    : m_look(look)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    content->setParent(this);
    column->addWidget(content);
}

void Backdrop::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_look == Look::dark ? QColor(0x3B3F46) : QColor(0x9AA3AE));
}

} // namespace sorvik::render
