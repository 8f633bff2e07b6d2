/*
 * Plays the disk service on a session bus and checks what the ejector asks of it: list the
 * objects, unmount the volume at the given mount point, then switch off or eject its drive where
 * that applies. The fake logs each message, and its public fields decide how the next eject goes.
 * The ejector runs on a second thread while the main thread turns the event loop that answers it.
 * The tests set the fields and read the log between ejects, when no worker is running.
 */
#include "platform/volumes/UDisksEjector.h"
#include "tests/platform/SessionBusTest.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>

#include <future>

using InterfaceProperties = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceProperties>;
// A QVariant can carry these map types only once they are declared as meta-types; SetUp adds what
// D-Bus needs to write and read them.
Q_DECLARE_METATYPE(InterfaceProperties)
Q_DECLARE_METATYPE(ManagedObjects)

using namespace sorvik;
using namespace sorvik::platform;

namespace {

const QString kRoot = QStringLiteral("/org/freedesktop/UDisks2");
const QString kStick = kRoot + QStringLiteral("/block_devices/sdb1");
// On the same drive as sdb1: while this one is mounted, the drive must stay on.
const QString kSecond = kRoot + QStringLiteral("/block_devices/sdb2");
const QString kDrive = kRoot + QStringLiteral("/drives/Stick");

// UDisks as far as ejecting uses it: the object listing, a stick's two partitions, its drive.
class FakeUDisks final : public QDBusVirtualObject
{
public:
    QString unmountError; // the error name Unmount answers with; empty: it succeeds
    QString unmountMessage;
    bool secondMounted = false;
    // When false, the test expects Eject in place of PowerOff; the drive reports itself as
    // ejectable in both cases.
    bool canPowerOff = true;
    QStringList calls; // "<member> <path>"

    QString introspect(const QString &) const override { return {}; }

    // Receives the messages for kRoot and the paths below it. Calls other than the listing and a
    // failing Unmount get an empty reply, which the caller takes as success. Returning true tells
    // Qt that the message is dealt with, so it sends no error of its own.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // Logged before the answer, so a call that fails is in the list too.
        calls << message.member() + QLatin1Char(' ') + message.path();
        if (message.member() == QLatin1String("GetManagedObjects")) {
            connection.send(message.createReply(QVariant::fromValue(objects())));
        } else if (message.member() == QLatin1String("Unmount") && !unmountError.isEmpty()) {
            connection.send(message.createErrorReply(unmountError, unmountMessage));
        } else {
            connection.send(message.createReply());
        }
        return true;
    }

private:
    static QVariantMap filesystem(const QString &block, bool mounted)
    {
        QList<QByteArray> points;
        // UDisks sends mount points as byte strings with a closing zero byte, so the fake adds
        // one. The last part of the path names the volume: ".../block_devices/sdb1" becomes
        // "/media/ann/sdb1", and "loop0", which has no slash, is used whole. An unmounted volume
        // has an empty list.
        if (mounted)
            points << (QByteArray("/media/ann/") + block.section(QLatin1Char('/'), -1).toLatin1() + '\0');
        return { { QStringLiteral("MountPoints"), QVariant::fromValue(points) } };
    }
    static QVariantMap block(const QString &drive)
    {
        return { { QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(drive)) } };
    }

    // Built anew for each listing, so changed fields show in the next eject.
    ManagedObjects objects() const
    {
        const QString fs = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
        const QString blk = QStringLiteral("org.freedesktop.UDisks2.Block");
        ManagedObjects all;
        all[QDBusObjectPath(kStick)] = { { blk, block(kDrive) }, { fs, filesystem(kStick, true) } };
        all[QDBusObjectPath(kSecond)] = { { blk, block(kDrive) }, { fs, filesystem(kSecond, secondMounted) } };
        // UDisks gives "/" as the drive of a block device that has none.
        all[QDBusObjectPath(kRoot + QStringLiteral("/block_devices/loop0"))] = {
            { blk, block(QStringLiteral("/")) }, { fs, filesystem(QStringLiteral("loop0"), true) }
        };
        all[QDBusObjectPath(kDrive)] = { { QStringLiteral("org.freedesktop.UDisks2.Drive"),
                                           { { QStringLiteral("CanPowerOff"), canPowerOff },
                                             { QStringLiteral("Ejectable"), true } } } };
        return all;
    }
};

class UDisksEjectorTest : public test::SessionBusTest
{
protected:
    void SetUp() override
    {
        SessionBusTest::SetUp();
        // A skip in the base class only leaves the base's SetUp, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        // The nested types need their D-Bus conversions before the first listing is put into a
        // reply.
        qDBusRegisterMetaType<InterfaceProperties>();
        qDBusRegisterMetaType<ManagedObjects>();
        qDBusRegisterMetaType<QList<QByteArray>>();
        // SubPath lets this one object answer for the partitions and the drive below kRoot as
        // well.
        ASSERT_TRUE(m_server.registerVirtualObject(kRoot, &fake, QDBusConnection::SubPath));
    }
    void TearDown() override { m_server.unregisterObject(kRoot, QDBusConnection::UnregisterTree); }

    // Ejects off the main thread, as the monitor does, while this thread serves the fake.
    EjectResult eject(const std::string &mountPoint, const QString &service)
    {
        UDisksEjector ejector(QDBusConnection::sessionBus(), service);
        // The lambda refers to locals of this method, which is sound because the method does not
        // return before the worker has finished.
        auto answer = std::async(std::launch::async, [&] { return ejector.eject(mountPoint); });
        // The worker waits for replies that only this thread's event loop can give. Calling get()
        // straight away would leave both threads waiting for each other.
        EXPECT_TRUE(test::runEventsUntil(
            [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return answer.get();
    }

    // TearDown takes the fake off the bus before it is destroyed.
    FakeUDisks fake;
    QDBusConnection m_server =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-udisks"));
};

} // namespace

TEST_F(UDisksEjectorTest, UnmountsThenSwitchesOffTheDriveOrSaysWhyNot)
{
    struct Case
    {
        const char *name;
        QString error;
        QString message;
        bool secondMounted;
        bool canPowerOff;
        EjectResult::Outcome outcome;
        QString afterUnmount; // the drive call that follows, if any
    };
    // Busy is told either by the error name DeviceBusy or, under the general name Failed, by the
    // words "target is busy"; the refusal for lack of rights is a plain failure. After a
    // successful unmount the drive gets PowerOff if it can, else Eject, and no call while sdb2 is
    // still mounted.
    const Case cases[] = {
        { "busy",
          "org.freedesktop.UDisks2.Error.DeviceBusy",
          "Error unmounting: target is busy",
          false,
          true,
          EjectResult::Outcome::busy,
          {} },
        { "busy in umount's words",
          "org.freedesktop.UDisks2.Error.Failed",
          "umount: /media/ann/sdb1: target is busy.",
          false,
          true,
          EjectResult::Outcome::busy,
          {} },
        { "not allowed",
          "org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain",
          "Not authorized",
          false,
          true,
          EjectResult::Outcome::failed,
          {} },
        { "switched off", {}, {}, false, true, EjectResult::Outcome::ejected, "PowerOff " + kDrive },
        { "ejected", {}, {}, false, false, EjectResult::Outcome::ejected, "Eject " + kDrive },
        { "another partition stays", {}, {}, true, true, EjectResult::Outcome::ejected, {} },
    };
    for (const Case &test : cases) {
        fake.calls.clear();
        fake.unmountError = test.error;
        fake.unmountMessage = test.message;
        fake.secondMounted = test.secondMounted;
        fake.canPowerOff = test.canPowerOff;
        // The fake is addressed by the unique name of its connection, so it need not register a
        // service name.
        const EjectResult result = eject("/media/ann/sdb1", m_server.baseService());
        EXPECT_EQ(result.outcome, test.outcome) << test.name << ": " << result.detail;
        QStringList expected { "GetManagedObjects " + kRoot, "Unmount " + kStick };
        if (!test.afterUnmount.isEmpty())
            expected << test.afterUnmount;
        // Comparing the whole list also checks the order, and that a failed unmount is followed by
        // no call to the drive.
        EXPECT_EQ(fake.calls, expected) << test.name;
    }
}

TEST_F(UDisksEjectorTest, AnUnknownVolumeOrNoServiceFails)
{
    EXPECT_EQ(eject("/media/ann/NOTHING", m_server.baseService()).outcome, EjectResult::Outcome::failed);
    // No volume has this mount point, so the listing is the only call and nothing is unmounted.
    EXPECT_EQ(fake.calls, QStringList { "GetManagedObjects " + kRoot });
    // A loop device has no drive to switch off: unmounting is all.
    fake.calls.clear();
    EXPECT_EQ(eject("/media/ann/loop0", m_server.baseService()).outcome, EjectResult::Outcome::ejected);
    // The listing and the unmount, with no drive call after them.
    EXPECT_EQ(fake.calls.size(), 2);
    // Nobody on the bus owns this name, so the ejector must report a failure although the volume
    // itself would be found.
    EXPECT_EQ(eject("/media/ann/sdb1", QStringLiteral("org.freedesktop.UDisks2.Absent")).outcome,
              EjectResult::Outcome::failed);
}
