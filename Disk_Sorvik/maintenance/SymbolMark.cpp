/*
 * Paints one tinted symbol in the middle of a fixed square, resolving the colour at each paint so
 * that it follows the look.
 */
#include "Disk_Sorvik/maintenance/SymbolMark.h"

#include "SorvikUI/icons/Icons.h"

#include <QPainter>

namespace sorvik {

SymbolMark::SymbolMark(std::string symbol, ThemeColor tint, int symbolSide, int frameSide, QWidget *parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_tint(tint)
    , m_symbolSide(symbolSide)
{
    setFixedSize(frameSide, frameSide);
}

void SymbolMark::paintEvent(QPaintEvent *)
{
    const QSize side(m_symbolSide, m_symbolSide);
    QPainter painter(this);
    // Half the difference goes on each side: a 16-pixel symbol in a 20-pixel frame starts at 2.
    painter.drawPixmap((width() - side.width()) / 2, (height() - side.height()) / 2,
                       Icons::tinted(m_symbol, side, m_tint.resolve(this), devicePixelRatioF()));
}

} // namespace sorvik

#include "moc_SymbolMark.cpp"
