/*
 * Turns signals from two buses into two flags, each with its own change signal. On the session bus
 * start() subscribes to the screen savers; on the system bus it asks logind for the session's
 * object path, and the reply leads to follow(). That method subscribes to property changes and
 * fetches the current Active value, both of which pass through adoptActive(). A missing bus leaves
 * its flag at the initial value without stopping the other half.
 */
#include "platform/SessionWatcher.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <unistd.h>

namespace sorvik::platform {
namespace {

constexpr char kManagerPath[] = "/org/freedesktop/login1";
constexpr char kManager[] = "org.freedesktop.login1.Manager";
constexpr char kSessionInterface[] = "org.freedesktop.login1.Session";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

// The screen savers' own names for the same signal: the freedesktop one (KDE and others, on two
// paths) and GNOME's.
struct ScreenSaver
{
    const char *path;
    const char *interface;
};
// A saver that announces itself on more than one of these paths does no harm: screenSaverChanged()
// drops the repeats.
constexpr ScreenSaver kScreenSavers[] = {
    { "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver" },
    { "/ScreenSaver", "org.freedesktop.ScreenSaver" },
    { "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver" },
};

} // namespace

SessionWatcher::SessionWatcher(QDBusConnection session, QDBusConnection system, QObject *parent)
    : QObject(parent)
    , m_session(std::move(session))
    , m_system(std::move(system))
{ }

void SessionWatcher::start()
{
    if (m_session.isConnected()) {
        // The empty service name matches any sender, so a saver that starts after this program is
        // heard too.
        for (const ScreenSaver &saver : kScreenSavers)
            m_session.connect(QString(), QString::fromLatin1(saver.path), QString::fromLatin1(saver.interface),
                              QStringLiteral("ActiveChanged"), this, SLOT(screenSaverChanged(bool)));
    }
    if (!m_system.isConnected())
        return;
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QString::fromLatin1(kLogin), QString::fromLatin1(kManagerPath), QString::fromLatin1(kManager),
        id.isEmpty() ? QStringLiteral("GetSessionByPID") : QStringLiteral("GetSession"));
    // The argument's D-Bus type has to fit the method chosen above: GetSessionByPID takes an
    // unsigned 32-bit number, GetSession a string. Hence the cast of the process id.
    ask.setArguments({ id.isEmpty() ? QVariant::fromValue(static_cast<uint>(::getpid())) : QVariant(id) });
    auto *watcher = new QDBusPendingCallWatcher(m_system.asyncCall(ask), this);
    // The session's path is known only once this reply arrives, so listening to its properties has
    // to start from here.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *call;
        // Started outside any session (a service of the user's manager): nothing to follow.
        if (!reply.isError())
            follow(reply.value().path());
    });
}

void SessionWatcher::follow(const QString &sessionPath)
{
    // The subscription comes before the Get call: a switch of sessions between the two would
    // otherwise go unnoticed until the next one.
    m_system.connect(QString::fromLatin1(kLogin), sessionPath, QString::fromLatin1(kProperties),
                     QStringLiteral("PropertiesChanged"), this,
                     SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(kLogin), sessionPath,
                                                      QString::fromLatin1(kProperties), QStringLiteral("Get"));
    get.setArguments({ QString::fromLatin1(kSessionInterface), QStringLiteral("Active") });
    auto *watcher = new QDBusPendingCallWatcher(m_system.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // After an error the flag keeps its value, so the session goes on counting as active until
        // a signal says otherwise.
        if (!reply.isError())
            adoptActive(reply.value().variant().toBool());
    });
}

void SessionWatcher::sessionPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
{
    // The map holds just the properties that changed, and the signal serves every interface on the
    // path, so both are checked. Its values arrive already unwrapped, unlike the QDBusVariant that
    // Get returns.
    const auto active = changed.constFind(QStringLiteral("Active"));
    if (interface == QLatin1String(kSessionInterface) && active != changed.constEnd())
        adoptActive(active->toBool());
}

void SessionWatcher::adoptActive(bool active)
{
    // The flag starts as true, so a first answer of true emits nothing; only a session in the
    // background is announced at the start.
    if (active == m_sessionActive)
        return;
    // Set before the signal goes out, so a slot that asks isSessionActive() gets the new value.
    m_sessionActive = active;
    emit sessionActiveChanged(active);
}

void SessionWatcher::screenSaverChanged(bool active)
{
    // With several savers heard through one slot, the same state can be reported twice; only a
    // real change is passed on.
    if (active == m_screensAsleep)
        return;
    m_screensAsleep = active;
    emit screensAsleepChanged(active);
}

} // namespace sorvik::platform

#include "moc_SessionWatcher.cpp"
