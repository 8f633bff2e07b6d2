#include "SorvikUI/files/ThumbnailLoader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <array>
#include <utility>

namespace sorvik {
namespace {

constexpr std::array<std::pair<const char *, int>, 4> kSizeFolders { {
    { "normal", 128 },
    { "large", 256 },
    { "x-large", 512 },
    { "xx-large", 1024 },
} };

QString cacheRoot()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QLatin1String("/.cache");
    return base + QLatin1String("/thumbnails");
}

// The file's URI as the thumbnailers spell it (GLib's escaping): the path's bytes with everything but
// letters, digits and -._~!$&'()*+,/:=@ percent-encoded. QUrl keeps ";", "[" and "]", which would
// name another cache file.
QByteArray fileUri(const QString &path)
{
    return QByteArrayLiteral("file://") + QFile::encodeName(path).toPercentEncoding("!$&'()*+,/:=@");
}

QImage scaledToFit(QImageReader &reader, int pixels)
{
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > pixels || size.height() > pixels))
        reader.setScaledSize(size.scaled(pixels, pixels, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace

QString ThumbnailLoader::cachePath(const QString &path, const QString &sizeFolder)
{
    const QByteArray uri = fileUri(path);
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex());
    return cacheRoot() + QLatin1Char('/') + sizeFolder + QLatin1Char('/') + hash + QLatin1String(".png");
}

QImage ThumbnailLoader::load(const QString &path, int pixels)
{
    if (path.isEmpty() || pixels <= 0 || !QFileInfo(path).isFile())
        return {};
    QImage image = fromCache(path, pixels);
    return image.isNull() ? fromFile(path, pixels) : image;
}

QImage ThumbnailLoader::fromCache(const QString &path, int pixels)
{
    const QString mtime = QString::number(QFileInfo(path).lastModified().toSecsSinceEpoch());
    // The smallest folder that is big enough, then larger ones, then smaller ones from the largest.
    std::vector<const char *> order;
    for (const auto &[folder, side] : kSizeFolders)
        if (side >= pixels)
            order.push_back(folder);
    for (auto it = kSizeFolders.rbegin(); it != kSizeFolders.rend(); ++it)
        if (it->second < pixels)
            order.push_back(it->first);

    for (const char *folder : order) {
        // The tag is read from the decoded image: QImageReader::text() splits keys at their first
        // colon and never finds "Thumb::MTime".
        const QImage image = QImageReader(cachePath(path, QString::fromLatin1(folder)), "png").read();
        if (image.isNull() || image.text(QStringLiteral("Thumb::MTime")) != mtime)
            continue;
        if (image.width() <= pixels && image.height() <= pixels)
            return image;
        return image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return {};
}

QImage ThumbnailLoader::fromFile(const QString &path, int pixels)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {};
    return scaledToFit(reader, pixels);
}

} // namespace sorvik
