#pragma once
// Gives every widget of one of our classes its own accessible interface: a factory, installed once the
// first such widget is made, that answers for that class alone (by its meta-object's name) and builds
// Interface(Widget *).

#include <QAccessible>
#include <QObject>
#include <QString>

namespace sorvik {

template<typename Widget, typename Interface>
QAccessibleInterface *accessibleInterfaceOf(const QString &className, QObject *object)
{
    if (object && object->isWidgetType() && className == QLatin1String(Widget::staticMetaObject.className()))
        return new Interface(static_cast<Widget *>(object));
    return nullptr;
}

template<typename Widget, typename Interface> void installAccessibleInterface()
{
    static const bool installed = [] {
        QAccessible::installFactory(&accessibleInterfaceOf<Widget, Interface>);
        return true;
    }();
    (void)installed;
}

} // namespace sorvik
