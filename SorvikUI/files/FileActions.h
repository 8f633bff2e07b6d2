#pragma once
// What the file pages do with a file outside the app: show files in the desktop's file manager, preview
// one in the app's preview window, and put paths on the clipboard. Tests hand in their own actions.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace sorvik {

struct FileActions
{
    std::function<void(const QStringList &paths)> showInFiles;
    // Shows the file, or closes the preview when it already shows that file.
    std::function<void(const QString &path)> preview;

    // The desktop's file manager and the shared preview window.
    static FileActions desktop();
    // Shows the files in the desktop's file manager; when nothing could, the user is told so in the
    // window that asked.
    static void showInFileManager(const QStringList &paths);
    // Opens a folder in the desktop's file manager, telling the user when nothing could.
    static void openFolder(const QString &folder);
    // The message that no file manager could show path, window-modal over window when there is one.
    static void tellNotShown(QWidget *window, const QString &path);
    // Replaces the clipboard's text.
    static void copy(const QString &text);
};

} // namespace sorvik
