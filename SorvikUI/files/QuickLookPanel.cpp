/*
 * Keeps one preview window and decides whether a request opens, switches or closes it. show()
 * queues toggle() on the panel's thread, and toggle() compares the path with m_url.
 */
#include "SorvikUI/files/QuickLookPanel.h"

#include "SorvikUI/files/PreviewWindow.h"

#include <QCoreApplication>

namespace sorvik {

QuickLookPanel &QuickLookPanel::shared()
{
    // The application object deletes the panel; QPointer then turns null instead of dangling.
    static QPointer<QuickLookPanel> instance;
    if (!instance)
        instance = new QuickLookPanel(QCoreApplication::instance());
    return *instance;
}

QuickLookPanel::QuickLookPanel(QObject *parent)
    : QObject(parent)
{ }

QuickLookPanel::~QuickLookPanel()
{
    // The window has no parent, so it is freed here; if it already deleted itself, the pointer is
    // null and nothing happens.
    delete m_window.data();
}

void QuickLookPanel::show(const QString &path)
{
    QMetaObject::invokeMethod(
        this, [this, path] { toggle(path); }, Qt::QueuedConnection);
}

bool QuickLookPanel::isVisible() const
{
    return m_window && m_window->isVisible();
}

void QuickLookPanel::toggle(const QString &path)
{
    if (isVisible() && m_url == path) {
        // close() hides the window now but its deletion waits for the event loop, which is why the
        // test below checks visibility as well as null.
        m_window->close();
        return;
    }
    m_url = path;
    // A closed window deletes itself; a new one takes its place.
    if (!m_window || !m_window->isVisible())
        m_window = new PreviewWindow;
    m_window->showFile(path);
    if (!m_window->isVisible()) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
}

} // namespace sorvik

#include "moc_QuickLookPanel.cpp"
