#include "platform/DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace sorvik::platform {
namespace {

// Desktop entries are a few KB; a larger file is not one we read.
constexpr qint64 kMaxEntryBytes = 256 * 1024;

QString key(const QString &file, QLatin1String name)
{
    // Any path ending in ".desktop" can get here (file rows ask for their icon): opening a pipe would
    // wait for a writer, and a device may never end.
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > kMaxEntryBytes)
        return {};
    QFile entry(file);
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inMainGroup = false;
    while (!entry.atEnd()) {
        const QString line = QString::fromUtf8(entry.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Spaces may stand around the "=".
        if (inMainGroup && equals > 0 && QStringView(line).left(equals).trimmed() == name)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

} // namespace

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
        return key(file, QLatin1String("Hidden")) == QLatin1String("true") ? QString() : file;
    }
    return {};
}

QString DesktopEntries::iconName(const QString &file)
{
    return key(file, QLatin1String("Icon"));
}

QString DesktopEntries::name(const QString &file)
{
    return key(file, QLatin1String("Name"));
}

} // namespace sorvik::platform
