#pragma once
// Desktop notices through the session's notification server (org.freedesktop.Notifications): a notice
// replaces the one of the same tag it posted before, and clicking it, or any of its actions, opens
// the notice's link. Lives on the main thread; answers and clicks arrive there.

#include "platform/notifications/DesktopNotifier.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <string>

namespace sorvik::platform {

class FreedesktopNotifier final : public QObject, public DesktopNotifier
{
    Q_OBJECT
public:
    static constexpr char kService[] = "org.freedesktop.Notifications";
    static constexpr char kPath[] = "/org/freedesktop/Notifications";
    static constexpr char kInterface[] = "org.freedesktop.Notifications";
    static constexpr char kAppName[] = "Disk Sorvik";
    static constexpr char kDesktopEntry[] = "com.qetra.DiskSorvik";

    using OpenLink = std::function<void(const std::string &link)>;

    explicit FreedesktopNotifier(OpenLink openLink, QDBusConnection connection = QDBusConnection::sessionBus(),
                                 QObject *parent = nullptr);

    // Granted when a notification server answers; not granted when none runs.
    void requestPermission(PermissionAnswer answer) override;
    void post(const DesktopNotice &notice, Posted done) override;

private Q_SLOTS:
    void actionInvoked(uint id, const QString &action);

private:
    void posted(const DesktopNotice &notice, uint replaced, uint id);

    OpenLink m_openLink;
    QDBusConnection m_connection;
    // The server renders markup in bodies, so text must be escaped.
    bool m_markup = false;
    std::map<std::string, uint> m_idByTag;
    std::map<uint, std::string> m_linkById;
};

} // namespace sorvik::platform
