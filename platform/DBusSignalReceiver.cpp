/*
 * Unpacks an incoming settings signal into a typed dictionary and passes it to the observer. A
 * message of the wrong shape still reaches the observer, but as a null pointer, so it learns of
 * the notice without its contents.
 */
#include "platform/DBusSignalReceiver.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QVariantMap>

#include <optional>

namespace sorvik::platform {
namespace {

// Only the value types a settings payload may hold; anything else leaves the key out.
std::optional<PropertyValue> toProperty(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return PropertyValue(value.toString().toStdString());
    case QMetaType::Bool:
        return PropertyValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // The integer types listed here all fit in a signed 64-bit value, so 4294967295 from a
        // UInt stays positive. Unsigned 64-bit is not among them and falls to the default.
        return PropertyValue(static_cast<std::int64_t>(value.toLongLong()));
    case QMetaType::Double:
        return PropertyValue(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return PropertyValue(PropertyData { std::vector<std::uint8_t>(bytes.begin(), bytes.end()) });
    }
    default:
        return std::nullopt;
    }
}

} // namespace

DBusSignalReceiver::DBusSignalReceiver(NotificationCenter::Observer observer, QObject *parent)
    : QObject(parent)
    , m_observer(std::move(observer))
{ }

void DBusSignalReceiver::receive(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    // The signature is checked before unpacking, so the cast below meets only a string-to-variant
    // map.
    if (message.signature() != QLatin1String("a{sv}") || arguments.size() != 1 ||
        !arguments.front().canConvert<QDBusArgument>()) {
        m_observer(nullptr);
        return;
    }
    const QVariantMap map = qdbus_cast<QVariantMap>(arguments.front().value<QDBusArgument>());
    PropertyDictionary info;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (auto value = toProperty(it.value()))
            info.emplace(it.key().toStdString(), std::move(*value));
    }
    // The dictionary is a local: the pointer is valid only during this call, and an observer must
    // copy what it wants to keep.
    m_observer(&info);
}

} // namespace sorvik::platform

#include "moc_DBusSignalReceiver.cpp"
