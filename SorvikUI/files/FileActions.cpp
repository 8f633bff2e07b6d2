/*
 * Connects the file pages to the desktop's file manager, the shared preview panel and the
 * clipboard. desktop() bundles the first two as replaceable functions. Both ways of opening the
 * file manager end in tellNotShown() on failure: showInFileManager() learns the outcome in a
 * callback, openFolder() from a return value.
 */
#include "SorvikUI/files/FileActions.h"

#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/files/PreviewWindow.h"
#include "SorvikUI/files/QuickLookPanel.h"
#include "platform/FileManager.h"
#include "shared/text/PathText.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPointer>

namespace sorvik {

FileActions FileActions::desktop()
{
    // The order must match the struct's fields: showInFiles first, then preview.
    return {
        &FileActions::showInFileManager,
        [](const QString &path) { QuickLookPanel::shared().show(path); },
    };
}

void FileActions::showInFileManager(const QStringList &paths)
{
    // Besides sparing a pointless request, this check makes paths.front() below valid; that first
    // path is the one the failure message names.
    if (paths.isEmpty())
        return;
    // The answer comes later: the message goes to the window the user asked in, if it is still there.
    QPointer<QWidget> window = QApplication::activeWindow();
    platform::FileManager().showItems(paths, [window, path = paths.front()](bool shown) {
        if (!shown)
            tellNotShown(window, path);
    });
}

void FileActions::openFolder(const QString &folder)
{
    if (!platform::FileManager::openWithDesktop(folder))
        tellNotShown(QApplication::activeWindow(), folder);
}

void FileActions::tellNotShown(QWidget *window, const QString &path)
{
    auto *box =
        new QMessageBox(QMessageBox::Information, QCoreApplication::translate("FileActions", "Couldn’t Show in Files"),
                        QCoreApplication::translate("FileActions", "No file manager could show “%1”.")
                            .arg(qtText(PathText::shown(path.toStdString()))),
                        QMessageBox::Ok, window);
    box->setObjectName(QStringLiteral("showInFiles.failed"));
    // A file name may contain characters such as "<" or "&", which have to appear as they are and
    // not be read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(
        QCoreApplication::translate("FileActions", "Install a file manager to open folders from Disk Sorvik."));
    // open() returns at once, so the box outlives this function and frees itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Without a window there is nothing for a window-modal box to block, so it blocks the whole
    // application instead.
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
}

void FileActions::copy(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace sorvik
