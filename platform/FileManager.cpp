#include "platform/FileManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace sorvik::platform {
namespace {

void openFolder(const QString &folder)
{
    if (!folder.isEmpty())
        QProcess::startDetached(QStringLiteral("xdg-open"), { QUrl::fromLocalFile(folder).toString() });
}

} // namespace

QString FileManager::fallbackFolder(const QStringList &paths)
{
    if (paths.isEmpty())
        return {};
    return QFileInfo(QDir::cleanPath(paths.front())).absolutePath();
}

void FileManager::showItems(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    const QString folder = fallbackFolder(paths);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return openFolder(folder);
    QStringList uris;
    for (const QString &path : paths)
        uris << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher *done) {
        if (done->isError())
            openFolder(folder);
        done->deleteLater();
    });
}

} // namespace sorvik::platform
