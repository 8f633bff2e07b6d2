/*
 * Unmounts the file system at a mount point through UDisks2, then powers off or ejects its drive
 * if nothing else on it is mounted. eject fetches one listing of all UDisks objects, and locate
 * searches it for the file system, its drive and other mounts on that drive. The later choices
 * rest on this listing, taken before the unmount. Only a failure up to and including the unmount
 * is returned as such; after that the result is ejected, whatever the drive does.
 */
#include "platform/volumes/UDisksEjector.h"

#include "shared/core/Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMap>
#include <QVariantMap>

#include <optional>

using InterfaceProperties = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceProperties>;
// Lets these nested map types be stored in a QVariant and registered with Qt D-Bus in the
// constructor.
Q_DECLARE_METATYPE(InterfaceProperties)
Q_DECLARE_METATYPE(ManagedObjects)

namespace sorvik::platform {
namespace {

constexpr char kRoot[] = "/org/freedesktop/UDisks2";
constexpr char kFilesystem[] = "org.freedesktop.UDisks2.Filesystem";
constexpr char kBlock[] = "org.freedesktop.UDisks2.Block";
constexpr char kDrive[] = "org.freedesktop.UDisks2.Drive";
constexpr char kBusy[] = "org.freedesktop.UDisks2.Error.DeviceBusy";
// Removing media can take a while (flushing caches to a slow stick).
constexpr int kCallTimeoutMs = 120'000;

const Log &log()
{
    static const Log instance("com.qetra.DiskSorvik.Monitor", "eject");
    return instance;
}

// UDisks gives paths as byte strings ending in a NUL.
QList<QByteArray> mountPoints(const QVariantMap &filesystem)
{
    QList<QByteArray> points;
    const QVariant value = filesystem.value(QStringLiteral("MountPoints"));
    // A nested array from the bus arrives still packed in a QDBusArgument; the other branch takes
    // a value that is already a list. An object without the Filesystem interface has no such value
    // and yields an empty list.
    if (value.canConvert<QDBusArgument>()) {
        value.value<QDBusArgument>() >> points;
    } else {
        points = value.value<QList<QByteArray>>();
    }
    for (QByteArray &point : points) {
        // The NUL must go, or "/media/stick" would never equal the caller's mount point in locate.
        if (point.endsWith('\0'))
            point.chop(1);
    }
    return points;
}

// Missing interfaces or properties fall through as default values, so an object that is not a
// block device gives an empty path, not "/".
QString drivePath(const InterfaceProperties &interfaces)
{
    return interfaces.value(QString::fromLatin1(kBlock)).value(QStringLiteral("Drive")).value<QDBusObjectPath>().path();
}

struct Located
{
    QString filesystem;
    QString drive; // "/" when the block has no drive (a loop device, a partition of nothing)
    bool driveHoldsOtherMounts = false;
};

// The first pass finds the file system and its drive; the second looks for a different mounted
// file system on the same drive. With two partitions of one stick mounted, asking for the first
// sets driveHoldsOtherMounts because of the second.
std::optional<Located> locate(const ManagedObjects &objects, const QByteArray &mountPoint)
{
    std::optional<Located> found;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        if (mountPoints(it->value(QString::fromLatin1(kFilesystem))).contains(mountPoint))
            found = Located { it.key().path(), drivePath(*it), false };
    }
    // "/" is shared by every block without a drive, so comparing it would tie unrelated devices
    // together.
    if (!found || found->drive == QLatin1String("/"))
        return found;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        if (it.key().path() != found->filesystem && drivePath(*it) == found->drive &&
            !mountPoints(it->value(QString::fromLatin1(kFilesystem))).isEmpty())
            found->driveHoldsOtherMounts = true;
    }
    return found;
}

// Busy is kept apart from other failures; the detail joins the error name and message as "name:
// message".
EjectResult failure(const QDBusMessage &reply)
{
    const QString name = reply.errorName();
    const QString message = reply.errorMessage();
    // Older UDisks report a busy unmount only through umount's own words.
    const bool busy = name == QLatin1String(kBusy) || message.contains(QLatin1String("target is busy"));
    return { busy ? EjectResult::Outcome::busy : EjectResult::Outcome::failed,
             (name + QLatin1String(": ") + message).toStdString() };
}

} // namespace

UDisksEjector::UDisksEjector(QDBusConnection connection, QString service)
    : m_connection(std::move(connection))
    , m_service(std::move(service))
{
    qDBusRegisterMetaType<InterfaceProperties>();
    qDBusRegisterMetaType<ManagedObjects>();
    qDBusRegisterMetaType<QList<QByteArray>>();
}

// Blocks the calling thread: up to three calls are made, each with a limit of 120 seconds, so the
// worst case is about six minutes.
EjectResult UDisksEjector::eject(const std::string &mountPoint)
{
    if (!m_connection.isConnected())
        return { EjectResult::Outcome::failed, "no system bus" };
    auto call = [this](const QString &path, const char *interface, const char *method, QVariantList arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(m_service, path, QString::fromLatin1(interface),
                                                              QString::fromLatin1(method));
        message.setArguments(arguments);
        return m_connection.call(message, QDBus::Block, kCallTimeoutMs);
    };

    const QDBusMessage listing =
        call(QString::fromLatin1(kRoot), "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", {});
    if (listing.type() != QDBusMessage::ReplyMessage || listing.arguments().isEmpty())
        return failure(listing);
    ManagedObjects objects;
    listing.arguments().constFirst().value<QDBusArgument>() >> objects;
    const std::optional<Located> located = locate(objects, QByteArray::fromStdString(mountPoint));
    if (!located)
        return { EjectResult::Outcome::failed, "UDisks knows no file system mounted there" };

    // The empty options ask for no forced unmount, so a file system in use makes this fail and the
    // drive is left untouched.
    const QDBusMessage unmounted = call(located->filesystem, kFilesystem, "Unmount", { QVariantMap() });
    if (unmounted.type() != QDBusMessage::ReplyMessage)
        return failure(unmounted);
    // The requested volume is already unmounted here, which counts as success; acting on the drive
    // would also take away its other mounted volumes.
    if (located->drive == QLatin1String("/") || located->driveHoldsOtherMounts)
        return { EjectResult::Outcome::ejected, {} };

    // The volume is gone either way; a drive that cannot be switched off only stays powered.
    const InterfaceProperties drive = objects.value(QDBusObjectPath(located->drive));
    const QVariantMap traits = drive.value(QString::fromLatin1(kDrive));
    // Powering off wins when both traits are true. With neither, or with the properties missing,
    // method stays null and the unmount alone is the result.
    const char *method = traits.value(QStringLiteral("CanPowerOff")).toBool() ? "PowerOff"
        : traits.value(QStringLiteral("Ejectable")).toBool()                  ? "Eject"
                                                                              : nullptr;
    if (method) {
        const QDBusMessage removed = call(located->drive, kDrive, method, { QVariantMap() });
        // A failure here is only logged, since the volume itself is already unmounted.
        if (removed.type() != QDBusMessage::ReplyMessage)
            log().error("Unmounted, but the drive stays on: " + failure(removed).detail);
    }
    return { EjectResult::Outcome::ejected, {} };
}

} // namespace sorvik::platform
