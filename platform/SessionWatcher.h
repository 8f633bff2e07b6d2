#pragma once
// Whether the user's session is the one in front (logind's Active, which turns false while another
// user's session is switched to) and whether the screen saver has blanked or locked the screens, each
// followed through its signals. Without the services the session counts as active and the screens as
// awake. Nothing waits on the bus: answers arrive on the thread that made the watcher.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QDBusPendingCallWatcher;

namespace sorvik::platform {

class SessionWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr char kLogin[] = "org.freedesktop.login1";

    // Tests hand in stand-in buses.
    explicit SessionWatcher(QDBusConnection session = QDBusConnection::sessionBus(),
                            QDBusConnection system = QDBusConnection::systemBus(), QObject *parent = nullptr);

    // Finds this session at logind (by XDG_SESSION_ID, else by our process) and starts listening.
    void start();

    bool isSessionActive() const { return m_sessionActive; }
    bool areScreensAsleep() const { return m_screensAsleep; }

Q_SIGNALS:
    void sessionActiveChanged(bool active);
    void screensAsleepChanged(bool asleep);

private Q_SLOTS:
    void screenSaverChanged(bool active);
    void sessionPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void follow(const QString &sessionPath);
    void adoptActive(bool active);

    QDBusConnection m_session;
    QDBusConnection m_system;
    bool m_sessionActive = true;
    bool m_screensAsleep = false;
};

} // namespace sorvik::platform
