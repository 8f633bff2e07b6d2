#pragma once
// Shows files in the desktop's file manager ("Show in Files"): a window with the items selected, through
// the freedesktop FileManager1 service; without one, the first item's folder is opened.

#include <QStringList>

namespace sorvik::platform {

class FileManager
{
public:
    FileManager() = delete;

    // Returns at once; the file manager answers later. Does nothing for an empty list.
    static void showItems(const QStringList &paths);
};

} // namespace sorvik::platform
