#pragma once
// What a screen reader does to a control: the first action its accessible interface advertises.

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QString>

namespace sorvik::test {

// Performs the first advertised action of the accessible object; returns its name, empty when none is
// advertised.
inline QString doFirstAction(QAccessibleInterface *accessible)
{
    QAccessibleActionInterface *actions = accessible ? accessible->actionInterface() : nullptr;
    if (!actions || actions->actionNames().isEmpty())
        return {};
    const QString action = actions->actionNames().first();
    actions->doAction(action);
    return action;
}

inline QString doFirstAction(QObject *control)
{
    return doFirstAction(QAccessible::queryAccessibleInterface(control));
}

} // namespace sorvik::test
