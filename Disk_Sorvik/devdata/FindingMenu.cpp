/*
 * Gives a menu two actions that hold their own copies of the path, so they still work after the
 * caller's string is gone; with an empty callback the first does nothing.
 */
#include "Disk_Sorvik/devdata/FindingMenu.h"

#include "SorvikUI/files/FileActions.h"

#include <QMenu>

namespace sorvik {
namespace {

const QString kShow = QStringLiteral("Show in Files");
const QString kCopy = QStringLiteral("Copy Path");

} // namespace

QStringList FindingMenu::items()
{
    return { kShow, kCopy };
}

void FindingMenu::fill(QMenu &menu, const QString &path, ShowInFiles showInFiles)
{
    menu.addAction(kShow, &menu, [path, showInFiles = std::move(showInFiles)] {
        if (showInFiles)
            showInFiles(path);
    });
    menu.addAction(kCopy, &menu, [path] { FileActions::copy(path); });
}

} // namespace sorvik
