#include "platform/FileManager.h"

#include "platform/MailApps.h"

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

bool FileManager::openWithDesktop(const QString &folder)
{
    // The opener started on its own ends at once, whether or not it finds an app: ask first.
    if (!MailApps::handlerOfType(QStringLiteral("inode/directory")))
        return false;
    // Started on its own, so a slow opener never holds the app.
    return QProcess::startDetached(QStringLiteral("xdg-open"), { folder });
}

void FileManager::showItems(const QStringList &paths, Shown shown) const
{
    if (paths.isEmpty())
        return;
    const QString folder = folderOf(paths.front());
    if (!shown)
        shown = [](bool) {
        };
    if (!m_connection.isConnected())
        return shown(m_openFolder(folder));

    QStringList uris;
    for (const auto &path : paths)
        uris << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("ShowItems"));
    call << uris << QString();
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call, kCallTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [watcher, folder, openFolder = m_openFolder, shown = std::move(shown)] {
                         watcher->deleteLater();
                         shown(!watcher->isError() || openFolder(folder));
                     });
}

} // namespace sorvik::platform
