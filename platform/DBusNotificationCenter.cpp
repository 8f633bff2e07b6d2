/*
 * Carries named notices between processes as session-bus signals, turning typed dictionaries into
 * D-Bus values on the way out. Posting and observing both start by reducing the notice name to a
 * signal member and checking the connection, and quietly do nothing when either fails. Each
 * successful observer gets its own receiver object, kept in a map under its token until it is
 * removed or the center is destroyed.
 */
#include "platform/DBusNotificationCenter.h"

#include "platform/DBusSignalReceiver.h"
#include "shared/core/Log.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

namespace sorvik::platform {
namespace {

const Log &log()
{
    static const Log instance("com.qetra.DiskSorvik", "notifications");
    return instance;
}

// The chosen Qt types decide the D-Bus types on the wire: std::int64_t travels as a signed 64-bit
// integer and bytes as a byte array. The last branch takes whatever is left, so a new alternative
// in PropertyValue needs its own branch here.
QVariant toVariant(const PropertyValue &value)
{
    return std::visit(
        [](const auto &v) -> QVariant {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>)
                return QString::fromStdString(v);
            else if constexpr (std::is_same_v<T, bool>)
                return v;
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return static_cast<qlonglong>(v);
            else if constexpr (std::is_same_v<T, double>)
                return v;
            else
                return QByteArray(reinterpret_cast<const char *>(v.bytes.data()),
                                  static_cast<qsizetype>(v.bytes.size()));
        },
        value);
}

} // namespace

DBusNotificationCenter::DBusNotificationCenter(QDBusConnection connection)
    : m_connection(std::move(connection))
{ }

DBusNotificationCenter::~DBusNotificationCenter()
{
    // Each pass erases the first entry, so begin() is fetched anew and no iterator is kept across
    // the erase.
    while (!m_receivers.empty())
        removeObserver(m_receivers.begin()->first);
}

std::optional<QString> DBusNotificationCenter::member(std::string_view name)
{
    const std::string_view prefix = "com.qetra.DiskSorvik.";
    // Equal sizes mean nothing follows the prefix, so no member name would be left. A further dot
    // is refused below, since a D-Bus member name cannot contain one: "com.qetra.DiskSorvik.a.b"
    // gives none.
    if (name.substr(0, prefix.size()) != prefix || name.size() == prefix.size())
        return std::nullopt;
    const std::string_view rest = name.substr(prefix.size());
    if (rest.find('.') != std::string_view::npos)
        return std::nullopt;
    return QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
}

bool DBusNotificationCenter::available()
{
    if (m_connection.isConnected())
        return true;
    if (!m_warned) {
        log().error("No session bus; settings changes are not shared with the other programs");
        m_warned = true;
    }
    return false;
}

void DBusNotificationCenter::post(std::string_view name, const PropertyDictionary &userInfo)
{
    const auto signalName = member(name);
    if (!signalName || !available())
        return;
    QVariantMap map;
    for (const auto &[key, value] : userInfo)
        map.insert(QString::fromStdString(key), toVariant(value));
    QDBusMessage message = QDBusMessage::createSignal(kPath, kInterface, *signalName);
    message << map;
    if (!m_connection.send(message))
        log().error("Could not send " + signalName->toStdString() + " on the session bus");
}

NotificationCenter::Token DBusNotificationCenter::addObserver(std::string_view name, Observer observer)
{
    // A token is handed out even when nothing gets connected; removing it later finds no entry and
    // does nothing.
    const Token token = m_next++;
    const auto signalName = member(name);
    if (!signalName || !available())
        return token;
    auto receiver = std::make_unique<DBusSignalReceiver>(std::move(observer));
    // The empty service name accepts the signal from any sender on the bus. If connecting fails,
    // the receiver is freed on return and the map stays unchanged.
    if (!m_connection.connect(QString(), kPath, kInterface, *signalName, receiver.get(), SLOT(receive(QDBusMessage)))) {
        log().error("Could not listen for " + signalName->toStdString() + " on the session bus");
        return token;
    }
    m_receivers.emplace(token, std::make_pair(*signalName, std::move(receiver)));
    return token;
}

void DBusNotificationCenter::removeObserver(Token token)
{
    auto found = m_receivers.find(token);
    if (found == m_receivers.end())
        return;
    // The arguments must match those given to connect, which is why the member name is stored
    // beside the receiver. Disconnecting comes before the erase, which destroys the receiver.
    m_connection.disconnect(QString(), kPath, kInterface, found->second.first, found->second.second.get(),
                            SLOT(receive(QDBusMessage)));
    m_receivers.erase(found);
}

} // namespace sorvik::platform
