/*
 * Gathers what a preview needs from one path. load() fills in name, type and dates first, then
 * tries the file as an image and after that as text. Kind starts as details and changes only when
 * one of the readers succeeds, so a file neither can read still has a usable result.
 */
#include "SorvikUI/files/PreviewContent.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStringDecoder>

#include <algorithm>

namespace sorvik {
namespace {

bool readImage(const QString &path, int maxEdge, PreviewContent &content)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return false;
    const QSize size = reader.size();
    // Scaling is set before read(), so a 4000 by 3000 image with an edge of 1600 arrives as 1600
    // by 1200. The box is square, so the result still fits when the automatic transform turns it
    // by 90 degrees.
    if (size.isValid() && (size.width() > maxEdge || size.height() > maxEdge))
        reader.setScaledSize(size.scaled(maxEdge, maxEdge, Qt::KeepAspectRatio));
    content.image = reader.read();
    return !content.image.isNull();
}

// Control characters other than line and page breaks and tabs mark a file that only looks like text.
bool looksLikeText(const QByteArray &bytes)
{
    return std::none_of(bytes.begin(), bytes.end(), [](char c) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could count as below 0x20
        // and UTF-8 text beyond ASCII would be refused.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f') || byte == 0x7f;
    });
}

bool readText(const QString &path, const QMimeType &type, qint64 size, PreviewContent &content)
{
    if (!type.inherits(QStringLiteral("text/plain")) || size > PreviewContent::kMaxTextBytes)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reading one byte past the limit reveals a file that grew after its size was taken: 524288
    // bytes pass, 524289 do not.
    const QByteArray bytes = file.read(PreviewContent::kMaxTextBytes + 1);
    if (bytes.size() > PreviewContent::kMaxTextBytes || !looksLikeText(bytes))
        return false;
    QStringDecoder decode(QStringDecoder::Utf8);
    content.text = decode(bytes);
    // The error state is known only after the conversion above, when content.text may already hold
    // part of the file; load() clears it on failure.
    return !decode.hasError();
}

} // namespace

PreviewContent PreviewContent::load(const QString &path, int maxImageEdge)
{
    PreviewContent content;
    const QFileInfo info(path);
    // A path that ends in a slash, such as "/", has no file name, so the whole path stands in.
    content.name = info.fileName().isEmpty() ? path : info.fileName();
    content.isFolder = info.isDir();
    content.modified = info.lastModified();
    QMimeDatabase types;
    if (!info.isFile()) {
        content.typeName =
            content.isFolder ? types.mimeTypeForName(QStringLiteral("inode/directory")).comment() : QString();
        return content;
    }
    content.size = info.size();
    const QMimeType type = types.mimeTypeForFile(info);
    content.typeName = type.comment();
    if (readImage(path, maxImageEdge, content))
        content.kind = Kind::image;
    else if (readText(path, type, info.size(), content))
        content.kind = Kind::text;
    else
        content.text.clear();
    return content;
}

} // namespace sorvik
