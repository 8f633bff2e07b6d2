/*
 * Feeds the portal's settings into the setters inherited from DesktopAppearance. start()
 * subscribes to changes and then sends three asynchronous reads, so it returns before any value is
 * known. Replies and change signals both end in adopt(), which checks group, key and type before
 * it sets anything.
 */
#include "platform/PortalAppearance.h"

#include "shared/core/Log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace sorvik::platform {
namespace {

// A portal that stays silent this long counts as an error reply, so colorSchemeRead() still comes.
constexpr int kReadTimeoutMs = 5000;

const Log &log()
{
    static const Log instance("com.qetra.DiskSorvik", "appearance");
    return instance;
}

// Read answers a variant that older portals wrap in a second one.
QVariant unwrap(QVariant value)
{
    // A loop handles any depth: a 1 wrapped once or twice comes out as the plain 1.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalAppearance::PortalAppearance(QDBusConnection connection, QString service, QObject *parent)
    : DesktopAppearance(parent)
    , m_connection(std::move(connection))
    , m_service(std::move(service))
{ }

void PortalAppearance::start()
{
    // On this path nothing is read and colorSchemeRead() is not emitted, so a caller must not wait
    // for that signal alone.
    if (!m_connection.isConnected()) {
        log().info("no session bus: following the light look");
        return;
    }
    // Subscribing comes before reading, so a change made between the two is not missed. If it
    // fails, the reads still go ahead and give the values of the moment.
    if (!m_connection.connect(m_service, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                              SLOT(settingChanged(QDBusMessage))))
        log().error("cannot follow the desktop portal's settings: " + m_connection.lastError().message().toStdString());
    read(QString::fromLatin1(kNamespace), QStringLiteral("color-scheme"));
    read(QString::fromLatin1(kNamespace), QStringLiteral("contrast"));
    read(QString::fromLatin1(kInterfaceNamespace), QStringLiteral("enable-animations"));
}

bool PortalAppearance::isServiceRunning() const
{
    if (!m_connection.isConnected() || !m_connection.interface())
        return false;
    return m_connection.interface()->isServiceRegistered(m_service).value();
}

void PortalAppearance::read(const QString &group, const QString &key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, kPath, kInterface, QStringLiteral("Read"));
    call << group << key;
    // The watcher is a child of this object and the object is the connection's context, so a reply
    // that comes after its destruction calls nothing.
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call, kReadTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, group, key](QDBusPendingCallWatcher *done) {
        // The watcher is still emitting here, so it may only be deleted later.
        done->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *done;
        if (reply.isError())
            log().info("desktop portal has no " + key.toStdString() + ": " + reply.error().message().toStdString());
        else
            adopt(group, key, reply.argumentAt(0));
        // Emitted after adopt(), so listeners find the new value in place, and after an error too,
        // so they are not left waiting.
        if (key == QLatin1String("color-scheme"))
            Q_EMIT colorSchemeRead();
    });
}

void PortalAppearance::settingChanged(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() == 3)
        adopt(arguments[0].toString(), arguments[1].toString(), arguments[2]);
}

void PortalAppearance::adopt(const QString &group, const QString &key, const QVariant &value)
{
    if (group == QLatin1String(kInterfaceNamespace)) {
        const QVariant animations = unwrap(value);
        // Only a real bool counts, as toBool() would also convert other types. The meaning is
        // reversed: animations off is reduced motion on.
        if (key == QLatin1String("enable-animations") && animations.metaType() == QMetaType::fromType<bool>())
            setReducedMotion(!animations.toBool());
        return;
    }
    if (group != QLatin1String(kNamespace))
        return;
    bool ok = false;
    // A value that does not convert to a number leaves the current setting as it was.
    const uint number = unwrap(value).toUInt(&ok);
    if (!ok)
        return;
    // 1 is dark and 2 is light; 0 and any number unknown here mean no preference.
    if (key == QLatin1String("color-scheme"))
        setColorScheme(number == 1 ? ColorScheme::dark : number == 2 ? ColorScheme::light : ColorScheme::noPreference);
    else if (key == QLatin1String("contrast"))
        setHighContrast(number == 1);
}

} // namespace sorvik::platform

#include "moc_PortalAppearance.cpp"
