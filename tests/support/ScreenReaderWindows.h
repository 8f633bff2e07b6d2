#pragma once
// Whether screen readers find a window among the application's: Qt lists its top-level windows there,
// leaving out pop-ups.

#include <QAccessible>
#include <QApplication>
#include <QWidget>

namespace sorvik::test {

inline bool screenReadersList(const QWidget *window)
{
    QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
    for (int i = 0; i < app->childCount(); ++i)
        if (app->child(i) && app->child(i)->object() == window)
            return true;
    return false;
}

} // namespace sorvik::test
