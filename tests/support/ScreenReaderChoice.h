#pragma once
// What a screen reader does to a combo box: opens its list with the box's first action, then presses
// the item's own action ("Toggle"), as the reader lists it under the open list.

#include "tests/support/AccessibleAction.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QComboBox>
#include <QTest>

namespace sorvik::test {

// True when the box took the item at row as its current one and closed its list.
inline bool chooseByScreenReader(QComboBox *box, int row)
{
    if (!box->isVisible()) {
        box->window()->show();
        if (!QTest::qWaitForWindowExposed(box->window()))
            return false;
    }
    doFirstAction(box);
    if (!QTest::qWaitFor([box] { return box->view()->isVisible(); }, 5000))
        return false;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(box->view());
    QAccessibleTableInterface *table = list ? list->tableInterface() : nullptr;
    QAccessibleInterface *item = table ? table->cellAt(row, 0) : nullptr;
    if (!item || !item->actionInterface())
        return false;
    item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    const bool closed = QTest::qWaitFor([box] { return !box->view()->isVisible(); }, 3000);
    if (!closed)
        box->hidePopup();
    return closed && box->currentIndex() == row;
}

} // namespace sorvik::test
