#include "Disk_Sorvik/review/LineListAccessible.h"

#include "Disk_Sorvik/review/AccessibleLines.h"
#include "Disk_Sorvik/review/LineAccessible.h"

#include <QAbstractItemView>

namespace sorvik {
namespace {

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Only for the object's own class: its base classes' names come later and get Qt's interfaces.
    if (!object || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *view = qobject_cast<QAbstractItemView *>(object);
    if (view && dynamic_cast<AccessibleLines *>(view))
        return new LineListAccessible(view);
    return nullptr;
}

} // namespace

LineListAccessible::LineListAccessible(QAbstractItemView *view)
    : QAccessibleWidget(view, QAccessible::List)
{ }

LineListAccessible::~LineListAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_lines))
        QAccessible::deleteAccessibleInterface(id);
}

void LineListAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void LineListAccessible::announce(QAbstractItemView *view, int row, QAccessible::State changed)
{
    if (!QAccessible::isActive())
        return;
    auto *accessible = dynamic_cast<LineListAccessible *>(QAccessible::queryAccessibleInterface(view));
    if (QAccessibleInterface *line = accessible ? accessible->child(row) : nullptr) {
        QAccessibleStateChangeEvent event(line, changed);
        QAccessible::updateAccessibility(&event);
    }
}

QAbstractItemView *LineListAccessible::view() const
{
    return static_cast<QAbstractItemView *>(object());
}

const AccessibleLines *LineListAccessible::lines() const
{
    return dynamic_cast<const AccessibleLines *>(view());
}

int LineListAccessible::childCount() const
{
    return lines() ? lines()->lineCount() : 0;
}

QAccessibleInterface *LineListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto found = m_lines.constFind(index); found != m_lines.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto *line = new LineAccessible(view(), index);
    m_lines.insert(index, QAccessible::registerAccessibleInterface(line));
    return line;
}

int LineListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *line = dynamic_cast<const LineAccessible *>(child);
    return line && line->isValid() ? line->row() : -1;
}

QAccessibleInterface *LineListAccessible::childAt(int x, int y) const
{
    if (!view())
        return nullptr;
    const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(local);
    return index.isValid() ? child(index.row()) : nullptr;
}

} // namespace sorvik
