#include "SorvikUI/theme/AppStyle.h"

#include "SorvikUI/theme/Look.h"
#include "SorvikUI/theme/Theme.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace sorvik {
namespace {

// The keyboard's ring: 2 px wide, its middle 2 px outside the box, so 1 px of background shows between them.
constexpr qreal kRingWidth = 2;
constexpr qreal kRingGap = 2;

} // namespace

AppStyle::AppStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{ }

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const bool keyboard = option->state.testFlag(State_HasFocus) && option->state.testFlag(State_KeyboardFocusChange);
    const Look look = lookOf(option->palette);
    // A list's cell has room around its box for a ring where the keyboard is: accent-coloured, or white on a
    // selected row, which is accent-filled. Fusion's focus frame alone is a thin line of a shade close to the
    // box's own frame, which a list's rows hardly show.
    if (element == PE_IndicatorItemViewItemCheck && keyboard) {
        const bool onAccent = option->state.testFlag(State_Selected);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(onAccent ? QColor(Qt::white) : Theme::accent.resolve(look), kRingWidth));
        painter->drawRoundedRect(QRectF(option->rect).adjusted(-kRingGap, -kRingGap, kRingGap, kRingGap), 3, 3);
        painter->restore();
        return;
    }
    // Item views draw their tick boxes through this element too.
    if (element != PE_IndicatorCheckBox)
        return;
    // A box with keyboard focus keeps Fusion's highlighted frame.
    if (keyboard)
        return;
    const bool enabled = option->state.testFlag(State_Enabled);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Theme::muted.resolve(look, enabled ? 1.0 : 0.45), 1));
    // Over Fusion's own frame, pixel for pixel.
    painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
    painter->restore();
}

} // namespace sorvik

#include "moc_AppStyle.cpp"
