/*
 * Presents one row of a view to assistive technologies by passing their questions to the view's
 * AccessibleLines side. It stores a row number, not an item, so after rows are inserted or removed
 * it describes whatever now stands at that row. The view is held weakly, and each answer falls
 * back to an empty one once the view or the row is gone.
 */
#include "Disk_Sorvik/review/LineAccessible.h"

#include "Disk_Sorvik/review/AccessibleLines.h"

#include <QWindow>

namespace sorvik {

LineAccessible::LineAccessible(QAbstractItemView *view, int row)
    : m_view(view)
    , m_row(row)
{ }

// Null when the view is gone or doesn't implement AccessibleLines; isValid() tests this first, so
// the other methods can use the result after it.
AccessibleLines *LineAccessible::lines() const
{
    return dynamic_cast<AccessibleLines *>(m_view.data());
}

bool LineAccessible::isValid() const
{
    return lines() && m_row >= 0 && m_row < lines()->lineCount();
}

QWindow *LineAccessible::window() const
{
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface *LineAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QString LineAccessible::text(QAccessible::Text type) const
{
    return isValid() ? lines()->lineText(m_row, type) : QString();
}

QRect LineAccessible::rect() const
{
    if (!isValid())
        return {};
    // visualRect is relative to the viewport, so the corner is mapped from there to the screen.
    const QRect line = m_view->visualRect(m_view->model()->index(m_row, 0));
    return QRect(m_view->viewport()->mapToGlobal(line.topLeft()), line.size());
}

QAccessible::Role LineAccessible::role() const
{
    return isValid() ? lines()->lineRole(m_row) : QAccessible::NoRole;
}

QAccessible::State LineAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state = lines()->lineState(m_row);
    const QRect line = m_view->visualRect(m_view->model()->index(m_row, 0));
    // Set after lineState(), whose values for these two flags are replaced, because they depend on
    // scrolling and focus.
    state.offscreen = !m_view->viewport()->rect().intersects(line);
    state.focused = m_view->hasFocus() && m_view->currentIndex().row() == m_row;
    return state;
}

void *LineAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList LineAccessible::actionNames() const
{
    return isValid() ? lines()->lineActions(m_row) : QStringList();
}

void LineAccessible::doAction(const QString &actionName)
{
    // Names that the line doesn't currently offer are ignored.
    if (isValid() && lines()->lineActions(m_row).contains(actionName))
        lines()->doLineAction(m_row, actionName);
}

QStringList LineAccessible::keyBindingsForAction(const QString &actionName) const
{
    return isValid() ? lines()->lineKeys(m_row, actionName) : QStringList();
}

} // namespace sorvik
