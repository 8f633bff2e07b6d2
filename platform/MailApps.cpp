/*
 * Resolves a link scheme or MIME type to an installed app by walking candidate files in precedence
 * order and stopping at the first listed id that has a desktop entry. A scheme is first turned
 * into an x-scheme-handler type, so both kinds of question share handlerOfType(). That method
 * makes up to three passes: default entries over all list files, added associations over the same
 * files, then the mime caches. The environment is read again on each call.
 */
#include "platform/MailApps.h"

#include "platform/DesktopEntries.h"

#include <QDir>
#include <QStringList>

namespace sorvik::platform {
namespace {

// These lists are a few KB; anything larger is not one.
constexpr qint64 kMaxListBytes = 1024 * 1024;

// An unset, empty or relative value gives the fallback, since the XDG rules count only absolute
// paths.
QString xdgFolder(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return value.startsWith(QLatin1Char('/')) ? value : fallback;
}

// Relative entries are dropped; the others keep their order, which listFiles() relies on for
// precedence.
QStringList xdgFolders(const char *variable, const QString &fallback)
{
    QStringList folders;
    for (const QString &folder : qEnvironmentVariable(variable, fallback).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (folder.startsWith(QLatin1Char('/')))
            folders << folder;
    return folders;
}

// "<desktop>-mimeapps.list" for each desktop of the session, lower case, then "mimeapps.list".
QStringList listNames()
{
    QStringList names;
    // "ubuntu:GNOME" gives "ubuntu-mimeapps.list", "gnome-mimeapps.list" and then the plain name.
    for (const QString &desktop :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        names << desktop.toLower() + QLatin1String("-mimeapps.list");
    names << QStringLiteral("mimeapps.list");
    return names;
}

// Every mimeapps.list in the order the rules give them precedence.
QStringList listFiles()
{
    QStringList folders { xdgFolder("XDG_CONFIG_HOME", QDir::homePath() + QLatin1String("/.config")) };
    folders << xdgFolders("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    folders << DesktopEntries::applicationFolders();
    QStringList files;
    // The folder is the outer loop, so it outranks the name: a plain mimeapps.list in the user's
    // folder comes before a desktop's own list in /etc/xdg.
    for (const QString &folder : folders)
        for (const QString &name : listNames())
            files << folder + QLatin1Char('/') + name;
    return files;
}

// The ids listed for key in the group of a list file, in their order.
QStringList listed(const QString &file, QLatin1String group, const QString &key)
{
    return DesktopEntries::value(file, group, key, kMaxListBytes).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

std::optional<MailApps::App> installed(QString id)
{
    id = id.trimmed();
    // The lookup takes ids without the suffix, which is 8 characters long: "mail.desktop" becomes
    // "mail".
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    const QString file = DesktopEntries::find(id);
    if (file.isEmpty())
        return std::nullopt;
    const QString name = DesktopEntries::name(file);
    return MailApps::App { id, name.isEmpty() ? id : name };
}

std::optional<MailApps::App> firstInstalled(const QStringList &files, QLatin1String group, const QString &key)
{
    // An id that is not installed is skipped rather than ending the search, so a removed app gives
    // way to the next id in the same list, then to the next file.
    for (const QString &file : files)
        for (const QString &id : listed(file, group, key))
            if (auto app = installed(id))
                return app;
    return std::nullopt;
}

} // namespace

std::optional<MailApps::App> MailApps::defaultApp()
{
    return handler(QStringLiteral("mailto"));
}

std::optional<MailApps::App> MailApps::handler(const QString &scheme)
{
    return handlerOfType(QLatin1String("x-scheme-handler/") + scheme);
}

std::optional<MailApps::App> MailApps::handlerOfType(const QString &key)
{
    // Each pass covers all files before the next begins, so a default in a system list beats an
    // added association in the user's own.
    const QStringList files = listFiles();
    if (auto app = firstInstalled(files, QLatin1String("Default Applications"), key))
        return app;
    if (auto app = firstInstalled(files, QLatin1String("Added Associations"), key))
        return app;
    QStringList caches;
    for (const QString &folder : DesktopEntries::applicationFolders())
        caches << folder + QLatin1String("/mimeinfo.cache");
    return firstInstalled(caches, QLatin1String("MIME Cache"), key);
}

} // namespace sorvik::platform
