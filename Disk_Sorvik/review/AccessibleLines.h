#pragma once
// What a list view that draws its own lines tells assistive technologies about each of them: its words,
// role and state, and the actions its clicks and keys carry out. LineListAccessible shows the lines of
// any list view that implements this as elements of their own.

#include <QAccessible>
#include <QStringList>

namespace sorvik {

class AccessibleLines
{
public:
    virtual ~AccessibleLines() = default;

    virtual int lineCount() const = 0;
    virtual QString lineText(int row, QAccessible::Text type) const = 0;
    virtual QAccessible::Role lineRole(int row) const = 0;
    virtual QAccessible::State lineState(int row) const = 0;
    virtual QStringList lineActions(int row) const = 0;
    virtual void doLineAction(int row, const QString &action) = 0;
    // The keys that do the action on the current line.
    virtual QStringList lineKeys(int, const QString &) const { return {}; }
};

} // namespace sorvik
