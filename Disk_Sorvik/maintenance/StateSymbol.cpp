#include "Disk_Sorvik/maintenance/StateSymbol.h"

#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/icons/Icons.h"

#include <QPainter>

#include <cmath>

namespace sorvik {

StateSymbol::StateSymbol(RunState state, double scale, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_scale(scale)
    , m_spinner(new Spinner(Spinner::kSmall, this))
{
    const int side = int(std::lround(kSide * scale));
    setFixedSize(side, side);
    m_spinner->move((side - m_spinner->width()) / 2, (side - m_spinner->height()) / 2);
    setState(state);
}

void StateSymbol::setState(RunState state)
{
    m_state = state;
    m_spinner->setVisible(state == RunState::running);
    setAccessibleName(runstate::label(state));
    update();
}

void StateSymbol::paintEvent(QPaintEvent *)
{
    const auto symbol = runstate::symbolName(m_state);
    if (!symbol)
        return;
    // The symbol is 16 of the 18 pixels, centred.
    const int side = int(std::lround(16 * m_scale));
    const QPixmap picture =
        Icons::tinted(*symbol, QSize(side, side), runstate::tint(m_state).resolve(this), devicePixelRatioF());
    QPainter painter(this);
    painter.drawPixmap((width() - side) / 2, (height() - side) / 2, picture);
}

} // namespace sorvik
