#pragma once
// Ejecting through UDisks2 on the system bus, as the desktop's file manager does: the file system's
// Unmount, then the drive's PowerOff (or Eject for a medium that can only be ejected) when it holds
// nothing else mounted. Safe to call from any thread.

#include "platform/volumes/VolumeEjector.h"

#include <QDBusConnection>
#include <QString>

namespace sorvik::platform {

class UDisksEjector final : public VolumeEjector
{
public:
    static constexpr char kService[] = "org.freedesktop.UDisks2";

    // Tests name a stand-in service on a bus of their own.
    explicit UDisksEjector(QDBusConnection connection = QDBusConnection::systemBus(),
                           QString service = QString::fromLatin1(kService));

    EjectResult eject(const std::string &mountPoint) override;

private:
    QDBusConnection m_connection;
    QString m_service;
};

} // namespace sorvik::platform
