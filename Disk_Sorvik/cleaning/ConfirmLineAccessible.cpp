/*
 * Presents one line of the list view to assistive technologies as an element of its own. It stores
 * no content, just the view and a row number, and asks the view's model for words, role and state
 * at each call. The row can therefore outlive its line when the list shrinks, which is why the
 * methods that read the model check isValid first. Actions go back through the view's activate.
 */
#include "Disk_Sorvik/cleaning/ConfirmLineAccessible.h"

#include "Disk_Sorvik/cleaning/ConfirmListModel.h"
#include "Disk_Sorvik/cleaning/ConfirmListView.h"

#include <QWindow>

namespace sorvik {

ConfirmLineAccessible::ConfirmLineAccessible(ConfirmListView *view, int row)
    : m_view(view)
    , m_row(row)
{ }

bool ConfirmLineAccessible::isValid() const
{
    return m_view && m_row >= 0 && m_row < m_view->list().rowCount();
}

QWindow *ConfirmLineAccessible::window() const
{
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface *ConfirmLineAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QString ConfirmLineAccessible::text(QAccessible::Text type) const
{
    if (!isValid())
        return {};
    const ConfirmListModel &list = m_view->list();
    if (type == QAccessible::Name)
        return list.accessibleLabel(m_row);
    // Header lines alone have a description, the summary of their section; other lines give an
    // empty string.
    if (type == QAccessible::Description && list.entry(m_row).kind == ConfirmListModel::Entry::Kind::header)
        return list.headerSummary(list.entry(m_row).section);
    return {};
}

QRect ConfirmLineAccessible::rect() const
{
    if (!isValid())
        return {};
    // visualRect answers in viewport coordinates, so the viewport, not the view, must map the
    // corner to the screen.
    const QRect line = m_view->visualRect(m_view->list().index(m_row));
    return QRect(m_view->viewport()->mapToGlobal(line.topLeft()), line.size());
}

QAccessible::Role ConfirmLineAccessible::role() const
{
    return isValid() ? m_view->list().accessibleRole(m_row) : QAccessible::NoRole;
}

QAccessible::State ConfirmLineAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    // This replaces the whole state, so the offscreen and focused flags must be set after it.
    state = m_view->list().accessibleState(m_row);
    const QRect line = m_view->visualRect(m_view->list().index(m_row));
    state.offscreen = !m_view->viewport()->rect().intersects(line);
    state.focused = m_view->hasFocus() && m_view->currentIndex().row() == m_row;
    return state;
}

void *ConfirmLineAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast must come before the conversion to void *, because the action base may sit at
    // another address than the object itself.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList ConfirmLineAccessible::actionNames() const
{
    if (!isValid() || !m_view->list().isActionable(m_row))
        return {};
    // Both names lead to the same activate call in doAction.
    return { pressAction(), toggleAction() };
}

void ConfirmLineAccessible::doAction(const QString &actionName)
{
    if (isValid() && (actionName == pressAction() || actionName == toggleAction()))
        m_view->activate(m_row);
}

} // namespace sorvik
