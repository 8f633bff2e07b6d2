#pragma once
// A place in a layout that holds one widget at a time, swapped as what it shows changes.

#include <QBoxLayout>
#include <QWidget>

namespace sorvik {

// The old widget is hidden at once and deleted later: it may be the one whose signal asked for the
// change. A null next leaves the place empty.
template<typename Current, typename Next> void replaceSlotContent(QBoxLayout *slot, Current &current, Next *next)
{
    if (current) {
        slot->removeWidget(current);
        current->hide();
        current->deleteLater();
    }
    current = next;
    if (next)
        slot->addWidget(next);
}

} // namespace sorvik
