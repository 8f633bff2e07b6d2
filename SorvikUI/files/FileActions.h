#pragma once
// What the file pages do with a file outside the app: show files in the desktop's file manager, preview
// one in the app's preview window, and put paths on the clipboard. Tests hand in their own actions.

#include <QString>
#include <QStringList>

#include <functional>

namespace sorvik {

struct FileActions
{
    std::function<void(const QStringList &paths)> showInFiles;
    // Shows the file, or closes the preview when it already shows that file.
    std::function<void(const QString &path)> preview;

    // The desktop's file manager and the shared preview window.
    static FileActions desktop();
    // Replaces the clipboard's text.
    static void copy(const QString &text);
};

} // namespace sorvik
