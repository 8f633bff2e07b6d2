#include "SorvikUI/accessibility/WindowAccessible.h"

namespace sorvik {
namespace {

QAccessible::Role roleOf(const QWidget *window)
{
    return window->windowType() == Qt::Tool ? QAccessible::Dialog : QAccessible::Window;
}

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Qt asks with each class name of the object's hierarchy, the most derived first: reaching the bare
    // QWidget means no widget class on the way has an interface of its own.
    if (className != QLatin1String("QWidget") || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    return widget->isWindow() ? new WindowAccessible(widget) : nullptr;
}

} // namespace

WindowAccessible::WindowAccessible(QWidget *window)
    : QAccessibleWidget(window)
{ }

QAccessible::Role WindowAccessible::role() const
{
    // Qt keeps the interface it made at the first question: a widget named while still on its own was asked
    // as a window, and is a plain part of its window once placed in it.
    const QWidget *shown = widget();
    return shown->isWindow() ? roleOf(shown) : QAccessible::Client;
}

void WindowAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace sorvik
