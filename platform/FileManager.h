#pragma once
// Shows files in the desktop's file manager, selected in their folders, the way "Show in Files" does
// everywhere: asked over the session bus (org.freedesktop.FileManager1.ShowItems), else by opening the
// folder that holds the first of them.

#include <QString>
#include <QStringList>

namespace sorvik::platform {

class FileManager
{
public:
    FileManager() = delete;

    // Returns at once; the file manager answers later. Paths are absolute file paths.
    static void showItems(const QStringList &paths);
    // The folder opened when no file manager takes the request.
    static QString fallbackFolder(const QStringList &paths);
};

} // namespace sorvik::platform
