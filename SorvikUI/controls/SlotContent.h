#pragma once
// A place in a page's layout that holds one widget at a time, swapped as the page's content changes.

#include <QBoxLayout>
#include <QWidget>

namespace sorvik {

// The old widget goes later: it may be the one whose signal asked for the change.
inline void replaceSlotContent(QBoxLayout *slot, QWidget *&current, QWidget *next)
{
    if (current) {
        slot->removeWidget(current);
        current->deleteLater();
    }
    current = next;
    if (next)
        slot->addWidget(next);
}

} // namespace sorvik
