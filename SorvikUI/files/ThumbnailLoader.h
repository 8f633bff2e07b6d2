#pragma once
// Finds a file's preview image: first in the freedesktop thumbnail cache (~/.cache/thumbnails, by the
// MD5 of the file's URI, valid only while its recorded modification time matches the file), else by
// reading the file itself when it is an image. Never opens anything but regular files and never runs
// another program. Blocking: call it off the main thread.

#include <QImage>
#include <QString>

namespace sorvik {

class ThumbnailLoader
{
public:
    ThumbnailLoader() = delete;

    // The largest edge wanted, in device pixels. A null image when there is no preview.
    static QImage load(const QString &path, int pixels);
    // Where the cache keeps a thumbnail of that file in one of its size folders.
    static QString cachePath(const QString &path, const QString &sizeFolder);

private:
    static QImage fromCache(const QString &path, int pixels);
    static QImage fromFile(const QString &path, int pixels);
};

} // namespace sorvik
