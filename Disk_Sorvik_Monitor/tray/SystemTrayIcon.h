#pragma once
// The tray icon through QSystemTrayIcon: a StatusNotifierItem when a watcher runs on the session bus,
// else an icon docked in the X tray (XEmbed), which Qt moves to a tray that appears later.

#include "Disk_Sorvik_Monitor/tray/TrayIcon.h"

#include <QSystemTrayIcon>

namespace sorvik {

class SystemTrayIcon final : public TrayIcon
{
public:
    SystemTrayIcon();

    bool isAvailable() const override;
    void setVisible(bool visible) override;
    void setIcon(const QIcon &icon) override;
    void setToolTip(const QString &text) override;
    QString toolTip() const override;
    void setContextMenu(QMenu *menu) override;
    QRect geometry() const override;
    void setOnActivated(std::function<void()> onActivated) override;

private:
    QSystemTrayIcon m_icon;
    std::function<void()> m_onActivated;
};

} // namespace sorvik
