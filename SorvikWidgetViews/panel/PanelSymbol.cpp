/*
 * Asks for the tinted pixmap on each paint, so it matches the current device pixel ratio.
 */
#include "SorvikWidgetViews/panel/PanelSymbol.h"

#include "SorvikUI/icons/Icons.h"

#include <QPainter>

namespace sorvik {

PanelSymbol::PanelSymbol(std::string symbol, int size, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_size(size)
    , m_color(color)
{
    setMinimumSize(size, size);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PanelSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect square(QPoint(), QSize(m_size, m_size));
    // Centres the symbol in a larger widget: 14 px in 20 px moves by 9 - 6 = 3 px.
    painter.drawPixmap(square.translated(rect().center() - square.center()),
                       Icons::tinted(m_symbol, square.size(), m_color, devicePixelRatioF()));
}

} // namespace sorvik

#include "moc_PanelSymbol.cpp"
