/*
 * Runs the notifier on a session bus, first with no notification server and then with a fake one
 * that records the Notify calls it gets. Requests travel over the bus and end in callbacks, so a
 * test posts, turns the event loop until the callback has run, and only then reads the record. The
 * ids the fake hands out link the steps: a later notice names the id it replaces, and a click
 * comes back as a signal with that id.
 */
#include "platform/notifications/FreedesktopNotifier.h"
#include "tests/platform/SessionBusTest.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::platform;

namespace {

// The session's notification server, as far as the notifier uses it, on a connection of its own.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call
    {
        uint replaces = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Call> calls;
    // "body-markup" tells clients that bodies are read as markup, which is why the test expects an
    // escaped body.
    QStringList capabilities { "actions", "body", "body-markup" };

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    // Slots are exported under their C++ names and parameter types, so both must match what the
    // notifier calls; the parameters without a name still count.
    uint Notify(const QString & /*app*/, uint replaces, const QString & /*icon*/, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int /*timeout*/)
    {
        calls.append({ replaces, summary, body, actions, hints });
        // A replacing notice keeps its id and a new one takes the next number, so the three posts
        // of the test get 7, 7 and 8.
        return replaces != 0 ? replaces : m_next++;
    }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &action);

private:
    uint m_next = 7;
};

class FreedesktopNotifierTest : public test::SessionBusTest
{
protected:
    struct Answer
    {
        bool done = false;
        bool granted = false;
        std::optional<std::string> error;
    };
};

DesktopNotice notice(std::string tag, std::string title, std::string body, std::string link)
{
    return { std::move(tag), std::move(title), std::move(body), std::move(link) };
}

} // namespace

TEST_F(FreedesktopNotifierTest, WithoutAServerNoticesAreNotAllowedAndPostsFail)
{
    // With a server on this bus the test would prove nothing.
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(FreedesktopNotifier::kService));
    FreedesktopNotifier notifier([](const std::string &) {});
    Answer permission;
    notifier.requestPermission([&](bool granted, const std::optional<std::string> &error) {
        permission = { true, granted, error };
    });
    ASSERT_TRUE(test::runEventsUntil([&] { return permission.done; }));
    EXPECT_FALSE(permission.granted);
    // A missing server means "not granted" here and is no error, while a post in the same
    // situation reports one.
    EXPECT_EQ(permission.error, std::nullopt);

    Answer posted;
    notifier.post(notice("low-space", "Data is almost full", "", ""), [&](const std::optional<std::string> &error) {
        posted = { true, false, error };
    });
    ASSERT_TRUE(test::runEventsUntil([&] { return posted.done; }));
    EXPECT_TRUE(posted.error);
}

TEST_F(FreedesktopNotifierTest, NoticesReplaceTheirOwnTagAndClicksOpenTheirLink)
{
    FakeNotificationServer server;
    // A connection of its own makes the fake a separate peer, so calls and signals really cross
    // the bus. The name given here is also the one that closes it at the end.
    auto connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-notification-server");
    ASSERT_TRUE(connection.registerObject(FreedesktopNotifier::kPath, &server,
                                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    // Registered after the object, so whoever sees the service can already call it.
    ASSERT_TRUE(connection.registerService(FreedesktopNotifier::kService));

    std::vector<std::string> opened;
    FreedesktopNotifier notifier([&](const std::string &link) { opened.push_back(link); });
    Answer permission;
    notifier.requestPermission([&](bool granted, const std::optional<std::string> &error) {
        permission = { true, granted, error };
    });
    ASSERT_TRUE(test::runEventsUntil([&] { return permission.done; }));
    EXPECT_TRUE(permission.granted);

    int posted = 0;
    const auto count = [&](const std::optional<std::string> &error) {
        EXPECT_EQ(error, std::nullopt);
        ++posted;
    };
    notifier.post(notice("low-space", "R&D is almost full", "5 GB free (<1%).", "disksorvik://overview"), count);
    // The reply carrying id 7 has to be in before the next notice with the same tag can name it.
    ASSERT_TRUE(test::runEventsUntil([&] { return posted == 1; }));
    notifier.post(notice("low-space", "R&D is almost full", "4 GB free (<1%).", "disksorvik://overview"), count);
    notifier.post(notice("low-space.home", "Home is almost full", "1 GB free (1%).", "disksorvik://settings"), count);
    ASSERT_TRUE(test::runEventsUntil([&] { return posted == 3; }));

    ASSERT_EQ(server.calls.size(), 3);
    EXPECT_EQ(server.calls[0].replaces, 0u);
    EXPECT_EQ(server.calls[0].summary, "R&D is almost full"); // the summary is never markup
    EXPECT_EQ(server.calls[0].body, "5 GB free (&lt;1%)."); // this server reads markup in bodies
    // Actions come in pairs of key and label; "default" is the key for a click on the notice
    // itself.
    EXPECT_EQ(server.calls[0].actions, (QStringList { "default", "Open Disk Sorvik" }));
    EXPECT_EQ(server.calls[0].hints.value("desktop-entry").toString(), "com.qetra.DiskSorvik");
    EXPECT_EQ(server.calls[1].replaces, 7u);
    // "low-space.home" is a tag of its own although it begins like the other, so it replaces
    // nothing and gets id 8.
    EXPECT_EQ(server.calls[2].replaces, 0u);

    emit server.ActionInvoked(99, "default"); // another program's notice
    emit server.ActionInvoked(8, "default");
    emit server.ActionInvoked(7, "default");
    EXPECT_TRUE(test::runEventsUntil([&] { return opened.size() == 2; }));
    // The links follow the order of the clicks, 8 before 7, and id 99 adds none.
    EXPECT_EQ(opened, (std::vector<std::string> { "disksorvik://settings", "disksorvik://overview" }));

    connection.unregisterService(FreedesktopNotifier::kService);
    QDBusConnection::disconnectFromBus("fake-notification-server");
}

#include "FreedesktopNotifierTest.moc"
