/*
 * Passes the tray interface's calls on to one QSystemTrayIcon and turns its activation signal into
 * a single stored callback. The constructor connects the signal once; the callback is looked up at
 * each activation, so it can be set later or replaced at any time.
 */
#include "Disk_Sorvik_Monitor/tray/SystemTrayIcon.h"

namespace sorvik {

SystemTrayIcon::SystemTrayIcon()
{
    QObject::connect(&m_icon, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as a double click or a middle click, are ignored.
        if (reason == QSystemTrayIcon::Trigger && m_onActivated)
            m_onActivated();
    });
}

bool SystemTrayIcon::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayIcon::setVisible(bool visible)
{
    m_icon.setVisible(visible);
}

void SystemTrayIcon::setIcon(const QIcon &icon)
{
    m_icon.setIcon(icon);
}

void SystemTrayIcon::setToolTip(const QString &text)
{
    m_icon.setToolTip(text);
}

QString SystemTrayIcon::toolTip() const
{
    return m_icon.toolTip();
}

void SystemTrayIcon::setContextMenu(QMenu *menu)
{
    m_icon.setContextMenu(menu);
}

QRect SystemTrayIcon::geometry() const
{
    return m_icon.geometry();
}

void SystemTrayIcon::setOnActivated(std::function<void()> onActivated)
{
    m_onActivated = std::move(onActivated);
}

} // namespace sorvik
