#pragma once
// The menu of a finding's row, wherever findings are listed: show the finding in the file manager, or
// put its path on the clipboard.

#include "Disk_Sorvik/devdata/ShowInFiles.h"

#include <QStringList>

class QMenu;

namespace sorvik {

class FindingMenu
{
public:
    FindingMenu() = delete;

    // The menu's items, in order.
    static QStringList items();
    // Adds the items for the finding at path to menu.
    static void fill(QMenu &menu, const QString &path, ShowInFiles showInFiles);
};

} // namespace sorvik
