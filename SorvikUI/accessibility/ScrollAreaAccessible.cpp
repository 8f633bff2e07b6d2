#include "SorvikUI/accessibility/ScrollAreaAccessible.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace sorvik {
namespace {

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Qt asks with each class name of the object's hierarchy, the most derived first: a class with an
    // interface of its own (a text edit, an item view) is answered before its scroll area base comes up.
    if (className != QLatin1String("QScrollArea") && className != QLatin1String("QAbstractScrollArea"))
        return nullptr;
    auto *area = qobject_cast<QAbstractScrollArea *>(object);
    return area ? new ScrollAreaAccessible(area) : nullptr;
}

} // namespace

ScrollAreaAccessible::ScrollAreaAccessible(QAbstractScrollArea *area)
    : QAccessibleWidget(area, QAccessible::Client)
{ }

void ScrollAreaAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

QAbstractScrollArea *ScrollAreaAccessible::area() const
{
    return static_cast<QAbstractScrollArea *>(object());
}

QWidgetList ScrollAreaAccessible::children() const
{
    QWidgetList children;
    QAbstractScrollArea *scrollArea = area();
    if (!scrollArea)
        return children;
    if (QWidget *viewport = scrollArea->viewport())
        children.append(viewport);
    // A scroll bar sits in a container of its own, which is what shows.
    for (const QScrollBar *bar : { scrollArea->horizontalScrollBar(), scrollArea->verticalScrollBar() }) {
        if (bar && bar->isVisible() && bar->parentWidget())
            children.append(bar->parentWidget());
    }
    if (QWidget *corner = scrollArea->cornerWidget(); corner && corner->isVisible())
        children.append(corner);
    return children;
}

bool ScrollAreaAccessible::isValid() const
{
    return QAccessibleWidget::isValid() && area() && area()->viewport();
}

int ScrollAreaAccessible::childCount() const
{
    return int(children().size());
}

QAccessibleInterface *ScrollAreaAccessible::child(int index) const
{
    const QWidgetList list = children();
    if (index < 0 || index >= list.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(list.at(index));
}

int ScrollAreaAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child || !child->object())
        return -1;
    return int(children().indexOf(qobject_cast<QWidget *>(child->object())));
}

QAccessibleInterface *ScrollAreaAccessible::childAt(int x, int y) const
{
    if (!area() || !area()->isVisible())
        return nullptr;
    for (QWidget *widget : children()) {
        if (QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).contains(x, y))
            return QAccessible::queryAccessibleInterface(widget);
    }
    return nullptr;
}

} // namespace sorvik
