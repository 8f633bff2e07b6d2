#pragma once
// The desktop's colour scheme and contrast from xdg-desktop-portal (org.freedesktop.appearance),
// read once at start without waiting and followed through the portal's SettingChanged signal.
// Without a session bus or a portal the values stay at "no preference" and standard contrast.

#include "platform/DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace sorvik::platform {

class PortalAppearance final : public DesktopAppearance
{
    Q_OBJECT
public:
    static constexpr char kService[] = "org.freedesktop.portal.Desktop";
    static constexpr char kPath[] = "/org/freedesktop/portal/desktop";
    static constexpr char kInterface[] = "org.freedesktop.portal.Settings";
    static constexpr char kNamespace[] = "org.freedesktop.appearance";

    // The service name is the portal's; tests name a stand-in of their own.
    explicit PortalAppearance(QDBusConnection connection = QDBusConnection::sessionBus(),
                              QString service = QString::fromLatin1(kService), QObject *parent = nullptr);

    // Asks for both settings; the answers arrive later through changed().
    void start();
    // Whether the portal runs now (a quick question to the bus; false without one). A portal that is
    // only activatable may take seconds to answer.
    bool isServiceRunning() const;

Q_SIGNALS:
    // The first answer (or refusal) to the colour-scheme question has arrived.
    void colorSchemeRead();

private Q_SLOTS:
    // SettingChanged(namespace, key, value)
    void settingChanged(const QDBusMessage &message);

private:
    void read(const QString &key);
    void adopt(const QString &key, const QVariant &value);

    QDBusConnection m_connection;
    QString m_service;
};

} // namespace sorvik::platform
