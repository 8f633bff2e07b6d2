#pragma once
// What assistive technologies see of the approval panel's list: a list whose children are its lines,
// each one element with its words, its tick state and a press action that ticks it, as a click does.

#include <QAccessibleWidget>
#include <QHash>

namespace sorvik {

class ConfirmListView;

class ConfirmListAccessible : public QAccessibleWidget
{
public:
    explicit ConfirmListAccessible(ConfirmListView *view);
    ~ConfirmListAccessible() override;

    // Lets Qt build this interface for every ConfirmListView; safe to call more than once.
    static void install();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    ConfirmListView *view() const;

    // The lines' interfaces, made when first asked for and owned by Qt's registry until this goes.
    mutable QHash<int, QAccessible::Id> m_lines;
};

} // namespace sorvik
