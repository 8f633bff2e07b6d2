/*
 * Reads small text files below a given root to name the distribution and the computer. Both
 * lookups go through smallFile(), which keeps the limits on file kind and size in one place.
 * systemName() always has an answer, while hardwareModel() returns nothing when its file cannot be
 * read.
 */
#include "platform/SystemInfo.h"

#include <QFile>
#include <QFileInfo>

namespace sorvik::platform {
namespace {

constexpr qint64 kMaxFileBytes = 64 * 1024;

std::optional<QByteArray> smallFile(const QString &path)
{
    // Regular files only: nothing here may wait on a pipe or a device.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxFileBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The limit is applied again because the file may have grown since its size was checked.
    return file.read(kMaxFileBytes);
}

std::optional<QString> prettyName(const QString &path)
{
    const auto bytes = smallFile(path);
    if (!bytes)
        return std::nullopt;
    for (const QByteArray &line : bytes->split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        // The prefix is 12 characters long, so mid(12) passes on the value with its quotes. The
        // first match ends the search, even when its value is empty.
        if (text.startsWith(QLatin1String("PRETTY_NAME=")))
            return SystemInfo::osReleaseValue(text.mid(12));
    }
    return std::nullopt;
}

} // namespace

// Text without an opening quote is returned whole. Otherwise the value runs to the matching quote,
// or to the end if there is none: "a\"b" in double quotes gives a"b, while in single quotes a
// backslash is an ordinary character.
QString SystemInfo::osReleaseValue(const QString &raw)
{
    if (raw.isEmpty() || (raw.front() != QLatin1Char('"') && raw.front() != QLatin1Char('\'')))
        return raw;
    const QChar quote = raw.front();
    QString value;
    for (qsizetype i = 1; i < raw.size(); ++i) {
        if (raw[i] == quote)
            break;
        // Inside double quotes a backslash keeps the next character as it is.
        if (quote == QLatin1Char('"') && raw[i] == QLatin1Char('\\') && i + 1 < raw.size())
            ++i;
        value += raw[i];
    }
    return value;
}

QString SystemInfo::systemName(const QString &root)
{
    for (const char *file : { "etc/os-release", "usr/lib/os-release" }) {
        const auto name = prettyName(root + QLatin1Char('/') + QLatin1String(file));
        // An empty name counts as a missing one, so the second file gets its turn.
        if (name && !name->isEmpty())
            return *name;
    }
    return QStringLiteral("Linux");
}

std::optional<QString> SystemInfo::hardwareModel(const QString &root)
{
    const auto bytes = smallFile(root + QLatin1String("/sys/devices/virtual/dmi/id/product_name"));
    if (!bytes)
        return std::nullopt;
    // The trim removes the line feed that ends the value.
    return QString::fromUtf8(*bytes).trimmed();
}

} // namespace sorvik::platform
