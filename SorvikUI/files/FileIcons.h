#pragma once
// The icon of a path as the file manager would show it, cached per kind for the life of the process
// so long lists of one file type share one image: "app:" + the path for a desktop entry, "type:" + the
// lower-cased extension for any other file, "folder" for everything else. Main thread only.

#include <QIcon>
#include <QString>

namespace sorvik {

QString fileIconKey(const QString &path, bool isFile);
// Never null: an unknown type gets the generic document icon, an app without an icon the generic app.
QIcon fileIcon(const QString &path, bool isFile);
// The cached icon of a key, null when none is cached; and caching one (for icons found elsewhere).
QIcon cachedIcon(const QString &key);
void cacheIcon(const QString &key, const QIcon &icon);

} // namespace sorvik
