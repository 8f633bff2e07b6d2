#include "platform/PortalAppearance.h"
#include "tests/platform/SessionBusTest.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTest>

#include <gtest/gtest.h>

using namespace sorvik::platform;

namespace {

// Tests run side by side on one bus: each names its stand-in portal after its own process.
QString serviceName(const char *role)
{
    // For process 4711 the role "portal" gives a name ending in Test.portal.p4711. The p is needed
    // because no part of a bus name may begin with a digit.
    return QStringLiteral("com.qetra.DiskSorvik.Test.%1.p%2")
        .arg(QLatin1String(role))
        .arg(QCoreApplication::applicationPid());
}

// A desktop portal on its own bus connection that answers Read with what the test put in it.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    FakePortal()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal")))
    { }
    ~FakePortal() override
    {
        // Gives up the name and the connection, so that the portal made in the next round of the
        // loop can claim both again.
        m_bus.unregisterService(serviceName("portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

    bool start()
    {
        // The object goes up before the name, so whoever sees the name can already call Read.
        return m_bus.registerObject(PortalAppearance::kPath, this, QDBusConnection::ExportAllSlots) &&
            m_bus.registerService(serviceName("portal"));
    }

    void emitChange(const QString &group, const QString &key, uint value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(PortalAppearance::kPath, PortalAppearance::kInterface,
                                                         QStringLiteral("SettingChanged"));
        // The value is wrapped in QDBusVariant to go out as a D-Bus variant; a bare uint would
        // change the signal's signature.
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        m_bus.send(signal);
    }

    // The settings inside the portal's namespace, by key. A key that is not in here is answered
    // with NotFound.
    QMap<QString, uint> values;
    bool wrapTwice = true; // as portals before ReadOne answer

public Q_SLOTS:
    // The last parameter is no part of the D-Bus signature: QtDBus fills it with the incoming
    // call.
    QDBusVariant Read(const QString &group, const QString &key, const QDBusMessage &message)
    {
        if (group != QLatin1String(PortalAppearance::kNamespace) || !values.contains(key)) {
            // Turns off the automatic reply, so the error is the only answer and the empty variant
            // returned below is not sent.
            message.setDelayedReply(true);
            m_bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), key));
            return {};
        }
        const QVariant value = QVariant::fromValue(values.value(key));
        // Wrapped twice, the answer is a variant holding a variant holding the number; otherwise a
        // variant holding the number. The test runs with both forms.
        return wrapTwice ? QDBusVariant(QVariant::fromValue(QDBusVariant(value))) : QDBusVariant(value);
    }

private:
    QDBusConnection m_bus;
};

class PortalAppearanceTest : public sorvik::test::SessionBusTest
{
};

TEST_F(PortalAppearanceTest, ReadsSchemeAndContrastAtStartAndFollowsChanges)
{
    for (const bool wrapTwice : { true, false }) {
        FakePortal portal;
        portal.wrapTwice = wrapTwice;
        portal.values = { { "color-scheme", 1 }, { "contrast", 1 } };
        ASSERT_TRUE(portal.start());

        PortalAppearance appearance(QDBusConnection::sessionBus(), serviceName("portal"));
        appearance.start();
        // Scheme 1 means dark and 2, sent further down, means light; contrast 1 means high.
        EXPECT_TRUE(QTest::qWaitFor([&] { return appearance.colorScheme() == ColorScheme::dark; }, 10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return appearance.highContrast(); }, 10000));

        int changes = 0;
        // Connected only after both starting values have arrived, so the count covers just the
        // changes sent below.
        QObject::connect(&appearance, &DesktopAppearance::changed, [&] { ++changes; });
        // Sent ahead of the real change on the same connection, so it has been delivered by the
        // time the scheme turns light. Had it been taken, the count would not be 2.
        portal.emitChange(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 2);
        portal.emitChange(PortalAppearance::kNamespace, QStringLiteral("color-scheme"), 2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return appearance.colorScheme() == ColorScheme::light; }, 10000));
        portal.emitChange(PortalAppearance::kNamespace, QStringLiteral("contrast"), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !appearance.highContrast(); }, 10000));
        EXPECT_EQ(changes, 2) << "the other namespace's change is ignored";
    }
}

TEST_F(PortalAppearanceTest, WithoutAPortalNothingIsPreferred)
{
    // The test means something only if nobody owns this name.
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(serviceName("absent")));
    PortalAppearance appearance(QDBusConnection::sessionBus(), serviceName("absent"));
    appearance.start();
    // The failed reads arrive as errors; wait until both calls are answered.
    QDBusMessage ping =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    // The bus daemon itself answers both this call and the reads sent to a name without an owner.
    // It answers in order on one connection, so once this reply is here the errors are too.
    const bool answered =
        QDBusConnection::sessionBus().call(ping, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
    // Lets the appearance handle the errors that came in during the blocking call.
    QCoreApplication::processEvents();
    EXPECT_TRUE(answered);
    EXPECT_EQ(appearance.colorScheme(), ColorScheme::noPreference);
    EXPECT_FALSE(appearance.highContrast());
}

} // namespace

#include "PortalAppearanceTest.moc"
