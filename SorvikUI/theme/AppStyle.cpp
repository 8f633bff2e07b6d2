#include "SorvikUI/theme/AppStyle.h"

#include "SorvikUI/theme/Look.h"
#include "SorvikUI/theme/Theme.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace sorvik {

AppStyle::AppStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{ }

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // Item views draw their tick boxes through this element too.
    if (element != PE_IndicatorCheckBox)
        return;
    // A box with keyboard focus keeps Fusion's highlighted frame.
    if (option->state.testFlag(State_HasFocus) && option->state.testFlag(State_KeyboardFocusChange))
        return;
    const bool enabled = option->state.testFlag(State_Enabled);
    const Look look = lookOf(option->palette);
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
