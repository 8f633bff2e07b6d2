/*
 * Passes its caption to the label base class and installs one accessibility factory that gives
 * these labels the heading role.
 */
#include "SorvikWidgetViews/panel/PanelHeading.h"

#include "SorvikUI/theme/Typography.h"
#include "SorvikWidgetViews/palette/WidgetPalette.h"

#include <QAccessibleWidget>

namespace sorvik {
namespace {

QAccessibleInterface *headingInterface(const QString &className, QObject *object)
{
    // Null lets Qt go on to other factories and base classes.
    if (className != QLatin1String("sorvik::PanelHeading") || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Heading);
}

} // namespace

PanelHeading::PanelHeading(const QString &text, const WidgetPalette &palette, QWidget *parent)
    : PanelLabel(text, Typography::font(11, QFont::DemiBold), palette.secondaryText(), parent)
{
    // The static's initialiser runs once per process, so later headings do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(headingInterface);
        return true;
    }();
    Q_UNUSED(installed);
    setAccessibleName(text);
}

} // namespace sorvik

#include "moc_PanelHeading.cpp"
