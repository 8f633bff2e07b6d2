#pragma once
// What a screen reader would meet without a name: every showing widget under a root that takes the
// keyboard or offers an action, and whose accessible name is empty. Each is described by its role and
// class, for the failure message.

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QStringList>
#include <QWidget>

namespace sorvik::test {

inline void collectUnnamed(QAccessibleInterface *accessible, QStringList &unnamed)
{
    if (!accessible || accessible->state().invisible)
        return;
    if (accessible->object() && accessible->object()->isWidgetType()) {
        const QAccessible::State state = accessible->state();
        QAccessibleActionInterface *actions = accessible->actionInterface();
        const bool actionable = actions && !actions->actionNames().isEmpty();
        if ((state.focusable || actionable) && accessible->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 (role %2, %3)")
                           .arg(accessible->object()->metaObject()->className())
                           .arg(int(accessible->role()))
                           .arg(accessible->object()->objectName());
    }
    for (int i = 0; i < accessible->childCount(); ++i)
        collectUnnamed(accessible->child(i), unnamed);
}

inline QStringList unnamedControls(QWidget *root)
{
    QStringList unnamed;
    collectUnnamed(QAccessible::queryAccessibleInterface(root), unnamed);
    return unnamed;
}

} // namespace sorvik::test
