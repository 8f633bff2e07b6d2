#pragma once
// Our cross-process notices as session-bus signals: object /com/qetra/DiskSorvik, interface
// com.qetra.DiskSorvik, the member named by the notice's last word (MenuBarChanged,
// AppearanceChanged), one a{sv} argument. Without a session bus it logs once and posts nothing.
// Observers are called on the thread that owns this object (the main thread).

#include "shared/settings/NotificationCenter.h"

#include <QDBusConnection>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace sorvik::platform {

class DBusSignalReceiver;

class DBusNotificationCenter final : public NotificationCenter
{
public:
    static constexpr char kPath[] = "/com/qetra/DiskSorvik";
    static constexpr char kInterface[] = "com.qetra.DiskSorvik";

    explicit DBusNotificationCenter(QDBusConnection connection = QDBusConnection::sessionBus());
    ~DBusNotificationCenter() override;

    void post(std::string_view name, const PropertyDictionary &userInfo) override;
    Token addObserver(std::string_view name, Observer observer) override;
    void removeObserver(Token token) override;

    // "com.qetra.DiskSorvik.MenuBarChanged" → "MenuBarChanged"; none for a notice of another sender.
    static std::optional<QString> member(std::string_view name);

private:
    bool available();

    QDBusConnection m_connection;
    bool m_warned = false;
    Token m_next = 1;
    std::map<Token, std::pair<QString, std::unique_ptr<DBusSignalReceiver>>> m_receivers;
};

} // namespace sorvik::platform
