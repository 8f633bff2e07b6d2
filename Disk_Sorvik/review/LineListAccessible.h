#pragma once
// What assistive technologies see of a list view that draws its own lines (AccessibleLines): a list
// whose children are its lines, each one element with its words, state and actions.

#include <QAccessibleWidget>
#include <QHash>

class QAbstractItemView;

namespace sorvik {

class AccessibleLines;

class LineListAccessible : public QAccessibleWidget
{
public:
    explicit LineListAccessible(QAbstractItemView *view);
    ~LineListAccessible() override;

    // Lets Qt build this interface for every list view that implements AccessibleLines; safe to call
    // more than once.
    static void install();
    // Tells assistive technologies that these states of the line changed.
    static void announce(QAbstractItemView *view, int row, QAccessible::State changed);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    QAbstractItemView *view() const;
    const AccessibleLines *lines() const;

    // The lines' interfaces, made when first asked for and owned by Qt's registry until this goes.
    mutable QHash<int, QAccessible::Id> m_lines;
};

} // namespace sorvik
