/*
 * Provides the desktop form of the file actions: showing items goes through the platform's file
 * manager on the session bus, with opening a folder's local URL passed along as a callback, and a
 * preview goes to the shared panel. Copying replaces the clipboard's text.
 */
#include "Disk_Sorvik/files/FileActions.h"

#include "SorvikUI/files/PreviewWindow.h"
#include "SorvikUI/files/QuickLookPanel.h"
#include "platform/FileManager.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace sorvik {

FileActions FileActions::desktop()
{
    return {
        [](const QStringList &paths) {
            platform::FileManager(QDBusConnection::sessionBus(), QString::fromLatin1(platform::FileManager::kService),
                                  [](const QString &folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); })
                .showItems(paths);
        },
        [](const QString &path) { QuickLookPanel::shared().show(path); },
    };
}

void FileActions::copy(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace sorvik
