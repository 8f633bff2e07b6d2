#pragma once
// What the preview window shows for one file: the image for an image, the text for a text file up to
// a size limit, else the file's details. Read without running or handing the file to another program,
// and only from regular files (a pipe or a device is never opened). Blocking: load off the main thread.

#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>

namespace sorvik {

struct PreviewContent
{
    enum class Kind { image, text, details };

    static constexpr qint64 kMaxTextBytes = 512 * 1024;

    Kind kind = Kind::details;
    QImage image; // scaled to fit the box it was loaded for
    QString text;
    QString name;
    QString typeName; // the type's description, e.g. "PDF document"
    bool isFolder = false;
    std::optional<qint64> size; // regular files only
    QDateTime modified;

    static PreviewContent load(const QString &path, int maxImageEdge);
};

} // namespace sorvik
