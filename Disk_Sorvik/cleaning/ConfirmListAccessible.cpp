/*
 * Exposes the list view as an accessible list and creates an element for a line when it is first
 * asked for. Qt reaches it through the factory, which install registers; lookups by index or by
 * screen point both end in child, which keeps one registered interface per row. The destructor
 * takes those interfaces out of Qt's registry again.
 */
#include "Disk_Sorvik/cleaning/ConfirmListAccessible.h"

#include "Disk_Sorvik/cleaning/ConfirmLineAccessible.h"
#include "Disk_Sorvik/cleaning/ConfirmListModel.h"
#include "Disk_Sorvik/cleaning/ConfirmListView.h"

namespace sorvik {
namespace {

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Returning nullptr for other class names lets Qt try its remaining factories.
    if (className == QLatin1String(ConfirmListView::staticMetaObject.className()))
        return new ConfirmListAccessible(static_cast<ConfirmListView *>(object));
    return nullptr;
}

} // namespace

ConfirmListAccessible::ConfirmListAccessible(ConfirmListView *view)
    : QAccessibleWidget(view, QAccessible::List)
{ }

ConfirmListAccessible::~ConfirmListAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_lines))
        QAccessible::deleteAccessibleInterface(id);
}

void ConfirmListAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

ConfirmListView *ConfirmListAccessible::view() const
{
    return static_cast<ConfirmListView *>(object());
}

int ConfirmListAccessible::childCount() const
{
    // The last line is the list's bottom margin.
    return view() ? std::max(0, view()->list().rowCount() - 1) : 0;
}

QAccessibleInterface *ConfirmListAccessible::child(int index) const
{
    // With 12 rows childCount is 11, so indexes 0 to 10 are lines and 11, the bottom margin, gives
    // nullptr, also when childAt hits it.
    if (index < 0 || index >= childCount())
        return nullptr;
    // The key is the row, not its content: after the list changes, the same interface speaks for
    // whatever line now has that row.
    if (const auto found = m_lines.constFind(index); found != m_lines.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto *line = new ConfirmLineAccessible(view(), index);
    m_lines.insert(index, QAccessible::registerAccessibleInterface(line));
    return line;
}

int ConfirmListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *line = dynamic_cast<const ConfirmLineAccessible *>(child);
    return line && line->isValid() ? line->row() : -1;
}

QAccessibleInterface *ConfirmListAccessible::childAt(int x, int y) const
{
    if (!view())
        return nullptr;
    const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(local);
    return index.isValid() ? child(index.row()) : nullptr;
}

} // namespace sorvik
