#include "platform/DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace sorvik::platform {
namespace {

// Desktop entries are a few KB; a larger file is not one we read.
constexpr qint64 kMaxEntryBytes = 256 * 1024;

QString key(const QString &file, QStringView name)
{
    return DesktopEntries::value(file, QLatin1String("Desktop Entry"), name, kMaxEntryBytes);
}

} // namespace

QString DesktopEntries::value(const QString &file, QLatin1String group, QStringView name, qint64 maxBytes)
{
    // Any path ending in ".desktop" can get here (file rows ask for their icon): opening a pipe would
    // wait for a writer, and a device may never end.
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > maxBytes)
        return {};
    QFile entry(file);
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    bool inGroup = false;
    while (!entry.atEnd()) {
        const QString line = QString::fromUtf8(entry.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == header;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Spaces may stand around the "=".
        if (inGroup && equals > 0 && QStringView(line).left(equals).trimmed() == name)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

QStringList DesktopEntries::applicationFolders()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QLatin1String("/.local/share");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList folders { home + QLatin1String("/applications") };
    for (const QString &dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << dir + QLatin1String("/applications");
    return folders;
}

QString DesktopEntries::find(const QString &desktopId)
{
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/')))
        return {};
    for (const QString &folder : applicationFolders()) {
        const QString file = folder + QLatin1Char('/') + desktopId + QLatin1String(".desktop");
        if (!QFileInfo(file).isFile())
            continue;
        // The first entry of an id decides, even when it hides the app.
        return key(file, u"Hidden") == QLatin1String("true") ? QString() : file;
    }
    return {};
}

QString DesktopEntries::iconName(const QString &file)
{
    return key(file, u"Icon");
}

QString DesktopEntries::value(const QString &file, const QString &name)
{
    return key(file, name);
}

QString DesktopEntries::name(const QString &file)
{
    return key(file, u"Name");
}

} // namespace sorvik::platform
