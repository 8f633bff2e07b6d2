/*
 * Shows a run state as a painted symbol or a child spinner. Setting a state decides whether the
 * bounce starts or stops, toggles the spinner and asks for a repaint; each step of the bounce asks
 * for another. Painting reads the current state and the animation's value, so the two need no
 * further link.
 */
#include "Disk_Sorvik/maintenance/StateSymbol.h"

#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/LookOptions.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace sorvik {
namespace {

constexpr int kBounceMs = 400;
// How much larger the symbol grows at the top of its bounce.
constexpr double kBounceGrowth = 0.25;

} // namespace

StateSymbol::StateSymbol(RunState state, double scale, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_scale(scale)
    , m_spinner(new Spinner(Spinner::kSmall, this))
    , m_bounce(new QVariantAnimation(this))
{
    m_bounce->setDuration(kBounceMs);
    m_bounce->setStartValue(0.0);
    m_bounce->setEndValue(1.0);
    connect(m_bounce, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Rounded to whole pixels: 18 at a scale of 1.6 is 28.8, so the square is 29 wide.
    const int side = int(std::lround(kSide * scale));
    setFixedSize(side, side);
    m_spinner->move((side - m_spinner->width()) / 2, (side - m_spinner->height()) / 2);
    // The member already holds this state, so a symbol created as done does not bounce.
    setState(state);
}

void StateSymbol::setState(RunState state)
{
    // Compared before the member is overwritten; setting done again neither restarts nor stops a
    // bounce.
    const bool turnsDone = state == RunState::done && m_state != RunState::done;
    m_state = state;
    if (state != RunState::done)
        m_bounce->stop();
    else if (turnsDone && !LookOptions::reduceMotion())
        m_bounce->start();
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
    if (isBouncing()) {
        // The sine goes from 0 to 1 and back, so the symbol grows from 1.0 to 1.25 at half time
        // and ends at its own size.
        const double grown = 1.0 + kBounceGrowth * std::sin(std::numbers::pi * m_bounce->currentValue().toDouble());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Moves the origin to the centre and back, so that the symbol grows about its middle and
        // not its top left corner.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(grown, grown);
        painter.translate(-width() / 2.0, -height() / 2.0);
    }
    painter.drawPixmap((width() - side) / 2, (height() - side) / 2, picture);
}

bool StateSymbol::isBouncing() const
{
    return m_bounce->state() == QAbstractAnimation::Running;
}

} // namespace sorvik

#include "moc_StateSymbol.cpp"
