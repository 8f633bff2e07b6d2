/*
 * Asks Qt for the application state and the focus window on each call, keeping only a guarded
 * pointer to the main window.
 */
#include "Disk_Sorvik/shell/WindowActivation.h"

#include <QGuiApplication>
#include <QWindow>

namespace sorvik {

WindowActivation::WindowActivation(QObject *parent)
    : AppActivation(parent)
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            Q_EMIT becameActive();
    });
}

bool WindowActivation::isActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool WindowActivation::hasKeyWindow() const
{
    const QWindow *focus = QGuiApplication::focusWindow();
    return focus && focus->isVisible() && !(focus->windowStates() & Qt::WindowMinimized);
}

void WindowActivation::activate()
{
    // Null before setWindow() and again once the window has been destroyed.
    if (!m_window)
        return;
    // show() leaves a minimized window minimized. showNormal() is kept to that case because it
    // would also end a maximized or full-screen state.
    if (m_window->isMinimized())
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace sorvik

#include "moc_WindowActivation.cpp"
