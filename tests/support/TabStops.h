#pragma once
// Where Tab goes from a control: the next controls of its window's focus chain that take Tab, showing and
// enabled, as Qt walks them.

#include <QList>
#include <QWidget>

namespace sorvik::test {

inline QList<QWidget *> tabStopsAfter(QWidget *from, int count)
{
    QList<QWidget *> reached;
    for (QWidget *at = from->nextInFocusChain(); at != from && reached.size() < count; at = at->nextInFocusChain())
        if ((at->focusPolicy() & Qt::TabFocus) && at->isVisible() && at->isEnabled())
            reached << at;
    return reached;
}

} // namespace sorvik::test
