#pragma once
// Receives one of our session-bus signals on the thread it lives on and hands its payload, converted
// to typed values, to a callback.

#include "shared/settings/NotificationCenter.h"

#include <QDBusMessage>
#include <QObject>

namespace sorvik::platform {

class DBusSignalReceiver : public QObject
{
    Q_OBJECT
public:
    DBusSignalReceiver(NotificationCenter::Observer observer, QObject *parent = nullptr);

public Q_SLOTS:
    void receive(const QDBusMessage &message);

private:
    NotificationCenter::Observer m_observer;
};

} // namespace sorvik::platform
