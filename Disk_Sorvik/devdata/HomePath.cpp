/*
 * Shortens paths by the home folder that ScanScope reports, either through PathText or with a
 * prefix check of its own.
 */
#include "Disk_Sorvik/devdata/HomePath.h"

#include "SorvikKit/records/ScanScope.h"
#include "shared/text/PathText.h"

namespace sorvik {

QString HomePath::home()
{
    return QString::fromStdString(ScanScope::homeDirectory());
}

QString HomePath::tilde(const QString &path)
{
    return QString::fromStdString(PathText::tilde(path.toStdString(), ScanScope::homeDirectory()));
}

QString HomePath::tildeInside(const QString &path)
{
    // The slash keeps siblings out: with /home/a as home, /home/ab/x does not match.
    const QString prefix = home() + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return path;
    return QLatin1Char('~') + path.mid(home().size());
}

} // namespace sorvik
