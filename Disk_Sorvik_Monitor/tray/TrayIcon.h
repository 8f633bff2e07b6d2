#pragma once
// The monitor's icon in the desktop's tray, behind a small interface so the status-item controller
// can be tested without a tray host.

#include <QIcon>
#include <QRect>
#include <QString>

#include <functional>

class QMenu;

namespace sorvik {

class TrayIcon
{
public:
    virtual ~TrayIcon() = default;

    // Whether a tray host runs now (a StatusNotifierWatcher on the session bus, or an X tray).
    virtual bool isAvailable() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setIcon(const QIcon &icon) = 0;
    virtual void setToolTip(const QString &text) = 0;
    virtual QString toolTip() const = 0;
    // Shown on a right click; the tray does not take ownership.
    virtual void setContextMenu(QMenu *menu) = 0;
    // The icon's place on the screen; empty when the tray does not tell (StatusNotifierItem hosts).
    virtual QRect geometry() const = 0;
    // Called on a left click.
    virtual void setOnActivated(std::function<void()> onActivated) = 0;
};

} // namespace sorvik
