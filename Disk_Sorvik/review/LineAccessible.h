#pragma once
// One line of a list view that draws its own lines (AccessibleLines), as assistive technologies see
// it: its words, role, state, and the actions of its clicks and keys.

#include <QAbstractItemView>
#include <QAccessible>
#include <QPointer>

namespace sorvik {

class AccessibleLines;

class LineAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    LineAccessible(QAbstractItemView *view, int row);

    int row() const { return m_row; }

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    AccessibleLines *lines() const;

    QPointer<QAbstractItemView> m_view;
    int m_row;
};

} // namespace sorvik
