/*
 * Checks that notices survive a real session bus, once between two processes and once between two
 * connections of this one. In the first test a helper process reports on its standard output when
 * it is listening, then gets two malformed notices and a good one; its output, exit code and
 * settings folder show what it took over. In the second, a dictionary posted on one connection is
 * compared with what an observer on another receives.
 */
#include "platform/DBusNotificationCenter.h"
#include "shared/settings/FileSettingsStore.h"
#include "shared/settings/SharedSettingsNotices.h"
#include "tests/platform/SessionBusTest.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

using DBusNoticeTest = test::SessionBusTest;

TEST_F(DBusNoticeTest, SecondProcessAdoptsMenuBarChangeAndIgnoresMalformedOnes)
{
    test::TempDir receiverDir;
    test::TempDir senderDir;
    QProcess receiver;
    receiver.start(QString::fromStdString(test::TestPaths::noticeReceiver().string()),
                   { QString::fromStdString(receiverDir.path().string()), "3" });
    ASSERT_TRUE(receiver.waitForStarted(5000));
    // D-Bus does not keep signals for later subscribers, so nothing may be posted before the
    // helper has printed its ready line.
    ASSERT_TRUE(receiver.waitForReadyRead(5000));
    ASSERT_EQ(receiver.readLine().trimmed(), "ready");

    platform::DBusNotificationCenter center;
    // A hidden flag sent as text, and a payload that is not a dictionary at all.
    center.post(MenuBarSettings::changed,
                { { std::string(MenuBarSettings::hiddenKey), std::string("true") },
                  { std::string(MenuBarSettings::contentKey), std::string("free") } });
    // Built by hand because post takes a dictionary and could not send a bare string. Path,
    // interface and member match a real notice, so the signal reaches the same subscription.
    QDBusMessage notDictionary = QDBusMessage::createSignal(
        platform::DBusNotificationCenter::kPath, platform::DBusNotificationCenter::kInterface, "MenuBarChanged");
    notDictionary << QString("freeAndActivity");
    ASSERT_TRUE(QDBusConnection::sessionBus().send(notDictionary));
    // The app's side: store, synchronise, then post.
    FileSettingsStore senderStore(senderDir.path(), std::string(MenuBarSettings::domain));
    // The first field says whether the item is shown, while the stored key says whether it is
    // hidden: false here must arrive as hidden=1.
    SharedSettingsNotices::publishMenuBar({ false, MenuBarContent::freeAndActivity }, senderStore, center);

    ASSERT_TRUE(receiver.waitForFinished(15000));
    EXPECT_EQ(receiver.exitCode(), 0);
    EXPECT_EQ(receiver.readAll().toStdString(), "adopted hidden=1 content=freeAndActivity\n");

    // The helper has a folder of its own, so these values can only have come over the bus. The
    // flag must be stored as a boolean, not as the text of the malformed notice.
    FileSettingsStore adopted(receiverDir.path(), std::string(MenuBarSettings::domain));
    EXPECT_EQ(adopted.value(MenuBarSettings::hiddenKey), PropertyValue(true));
    EXPECT_EQ(adopted.string(MenuBarSettings::contentKey), "freeAndActivity");
    EXPECT_EQ(MenuBarSettings::read(senderStore), (MenuBarSettings { false, MenuBarContent::freeAndActivity }));
}

TEST_F(DBusNoticeTest, TypedValuesSurviveTheBus)
{
    platform::DBusNotificationCenter sender;
    // A named connection is a separate client of the bus, so the signal really passes through the
    // daemon.
    platform::DBusNotificationCenter listener(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "listener"));
    std::optional<PropertyDictionary> received;
    QEventLoop loop;
    listener.addObserver("com.qetra.DiskSorvik.AppearanceChanged", [&](const PropertyDictionary *info) {
        // A notice without a dictionary becomes an empty one, so an empty optional means only that
        // the observer was not called.
        received = info ? std::optional(*info) : PropertyDictionary {};
        loop.quit();
    });
    // One value of each kind, picked to show losses: -5'000'000'000 does not fit in 32 bits, and
    // the bytes 0 and 255 would not survive being treated as text.
    const PropertyDictionary sent { { "text", std::string("dark") },
                                    { "flag", false },
                                    { "number", std::int64_t { -5'000'000'000 } },
                                    { "real", 0.25 },
                                    { "data", PropertyData { { 0, 255 } } } };
    sender.post("com.qetra.DiskSorvik.AppearanceChanged", sent);
    // Ends the wait if no signal comes; received is then still empty and the assertion below
    // fails.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, sent);
    // Only names under the app's own prefix have a member, which is their last part.
    EXPECT_EQ(platform::DBusNotificationCenter::member("com.qetra.DiskSorvik.MenuBarChanged"), "MenuBarChanged");
    EXPECT_EQ(platform::DBusNotificationCenter::member("org.other.Changed"), std::nullopt);
}

} // namespace
