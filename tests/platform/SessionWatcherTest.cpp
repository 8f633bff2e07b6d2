#include "platform/SessionWatcher.h"
#include "tests/platform/SessionBusTest.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>

using namespace sorvik;
using namespace sorvik::platform;

namespace {

const QString kSession = QStringLiteral("/org/freedesktop/login1/session/_32");

// logind as far as the watcher asks it: which session we are in, and whether it is active.
class FakeLogin final : public QDBusVirtualObject
{
public:
    bool active = true;

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() == QLatin1String("GetSession") || message.member() == QLatin1String("GetSessionByPID"))
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(kSession))));
        else if (message.member() == QLatin1String("Get") && message.path() == kSession)
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(active))));
        else
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        return true;
    }
};

class SessionWatcherTest : public test::SessionBusTest
{
protected:
    void SetUp() override
    {
        SessionBusTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(
            m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &login, QDBusConnection::SubPath));
        ASSERT_TRUE(m_bus.registerService(QString::fromLatin1(SessionWatcher::kLogin)));
    }
    void TearDown() override
    {
        m_bus.unregisterService(QString::fromLatin1(SessionWatcher::kLogin));
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/login1"), QDBusConnection::UnregisterTree);
    }

    void send(QDBusMessage signal, QVariantList arguments)
    {
        signal.setArguments(arguments);
        m_bus.send(signal);
    }
    void sessionActive(bool active)
    {
        send(QDBusMessage::createSignal(kSession, "org.freedesktop.DBus.Properties", "PropertiesChanged"),
             { "org.freedesktop.login1.Session", QVariantMap { { "Active", active } }, QStringList() });
    }

    FakeLogin login;
    QDBusConnection m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-login"));
};

} // namespace

TEST_F(SessionWatcherTest, FollowsTheSessionAndTheScreenSaver)
{
    login.active = false; // switched away already when the monitor starts
    SessionWatcher watcher(QDBusConnection::sessionBus(), QDBusConnection::sessionBus());
    QList<bool> session;
    QList<bool> screens;
    QObject::connect(&watcher, &SessionWatcher::sessionActiveChanged, [&](bool active) { session << active; });
    QObject::connect(&watcher, &SessionWatcher::screensAsleepChanged, [&](bool asleep) { screens << asleep; });
    watcher.start();
    ASSERT_TRUE(test::runEventsUntil([&] { return !session.isEmpty(); }));
    EXPECT_FALSE(watcher.isSessionActive());

    sessionActive(true);
    // Another interface's change, or a repeat, says nothing new.
    send(QDBusMessage::createSignal(kSession, "org.freedesktop.DBus.Properties", "PropertiesChanged"),
         { "org.freedesktop.login1.Other", QVariantMap { { "Active", false } }, QStringList() });
    sessionActive(true);
    sessionActive(false);
    ASSERT_TRUE(test::runEventsUntil([&] { return session.size() == 3; }));
    EXPECT_EQ(session, (QList<bool> { false, true, false }));

    send(QDBusMessage::createSignal("/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged"), { true });
    send(QDBusMessage::createSignal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged"),
         { false });
    ASSERT_TRUE(test::runEventsUntil([&] { return screens.size() == 2; }));
    EXPECT_EQ(screens, (QList<bool> { true, false }));
}

TEST_F(SessionWatcherTest, WithoutLogindTheSessionStaysActive)
{
    m_bus.unregisterService(QString::fromLatin1(SessionWatcher::kLogin));
    SessionWatcher watcher(QDBusConnection::sessionBus(), QDBusConnection::sessionBus());
    bool changed = false;
    QObject::connect(&watcher, &SessionWatcher::sessionActiveChanged, [&] { changed = true; });
    watcher.start();
    // The watcher's match rules leave on its own connection without a reply awaited, and the signals below
    // come over another one, so the bus could see a signal first and drop it. A call on the watcher's
    // connection is answered only after the bus has taken everything sent on it before.
    ASSERT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")));
    sessionActive(false); // nobody follows a session it never found
    // The next screen-saver signal comes after any session answer would have.
    bool screens = false;
    QObject::connect(&watcher, &SessionWatcher::screensAsleepChanged, [&] { screens = true; });
    send(QDBusMessage::createSignal("/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged"), { true });
    ASSERT_TRUE(test::runEventsUntil([&] { return screens; }));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(watcher.isSessionActive());
}
