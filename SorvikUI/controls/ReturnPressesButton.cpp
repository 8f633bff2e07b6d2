/*
 * An event filter on the application turns Return or Enter on a focused button into a click. A key
 * press can arrive first as ShortcutOverride and then as KeyPress: the filter claims both, but
 * clicks only on the second.
 */
#include "SorvikUI/controls/ReturnPressesButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace sorvik {
namespace {

QAbstractButton *focusedButton(QObject *watched)
{
    if (qobject_cast<QPushButton *>(watched) == nullptr && qobject_cast<QToolButton *>(watched) == nullptr)
        return nullptr;
    auto *button = static_cast<QAbstractButton *>(watched);
    return button->hasFocus() && button->isEnabled() && button->isVisible() ? button : nullptr;
}

bool isReturn(const QKeyEvent *key)
{
    const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier, so that one is ignored; Shift+Return does
    // not count.
    return returnKey && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

void ReturnPressesButton::install()
{
    if (qApp && !qApp->findChild<ReturnPressesButton *>(QString(), Qt::FindDirectChildrenOnly))
        qApp->installEventFilter(new ReturnPressesButton(qApp));
}

bool ReturnPressesButton::eventFilter(QObject *watched, QEvent *event)
{
    const bool shortcut = event->type() == QEvent::ShortcutOverride;
    if (!shortcut && event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    QAbstractButton *button = focusedButton(watched);
    if (!button || !isReturn(key))
        return false;
    // Claiming the key before shortcuts are looked at keeps a window's Return shortcut from taking it.
    event->accept();
    // A held key is consumed without clicking again.
    if (shortcut || key->isAutoRepeat())
        return true;
    // The button is not touched after this, as a click handler may delete it.
    button->click();
    return true;
}

} // namespace sorvik

#include "moc_ReturnPressesButton.cpp"
