#include "platform/FileManager.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QProcess>
#include <QUrl>

namespace sorvik::platform {
namespace {

// A file manager started by the bus for this call may take a while to answer; after this the folder
// is opened instead.
constexpr int kCallTimeoutMs = 10'000;

} // namespace

FileManager::FileManager(QDBusConnection connection, QString service, OpenFolder openFolder)
    : m_connection(std::move(connection))
    , m_service(std::move(service))
    , m_openFolder(openFolder ? std::move(openFolder) : OpenFolder(&FileManager::openWithDesktop))
{ }

QString FileManager::folderOf(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const auto slash = trimmed.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : trimmed.left(slash);
}

void FileManager::openWithDesktop(const QString &folder)
{
    // Started on its own, so a slow opener never holds the app.
    QProcess::startDetached(QStringLiteral("xdg-open"), { folder });
}

void FileManager::showItems(const QStringList &paths) const
{
    if (paths.isEmpty())
        return;
    const QString folder = folderOf(paths.front());
    if (!m_connection.isConnected())
        return m_openFolder(folder);

    QStringList uris;
    for (const auto &path : paths)
        uris << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("ShowItems"));
    call << uris << QString();
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call, kCallTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, folder, openFolder = m_openFolder] {
        if (watcher->isError())
            openFolder(folder);
        watcher->deleteLater();
    });
}

} // namespace sorvik::platform
