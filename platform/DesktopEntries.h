#pragma once
// Finds an installed app's desktop entry by its desktop-file id in the freedesktop application folders
// and reads the icon it names; the kit turns that name into an image.

#include <QString>
#include <QStringList>

namespace sorvik::platform {

class DesktopEntries
{
public:
    DesktopEntries() = delete;

    // $XDG_DATA_HOME/applications (default ~/.local/share), then each of $XDG_DATA_DIRS (default
    // /usr/local/share:/usr/share), earlier folders winning as the freedesktop rules say.
    static QStringList applicationFolders();
    // The file of the first folder that holds "<id>.desktop"; empty when none does or it is hidden.
    static QString find(const QString &desktopId);
    // The Icon key of the [Desktop Entry] group: a theme name or an absolute path; empty when absent.
    static QString iconName(const QString &file);
    // Any key of the [Desktop Entry] group, as written (escapes left in); empty when absent.
    static QString value(const QString &file, const QString &key);
    // The Name key of the [Desktop Entry] group (the untranslated name); empty when absent.
    static QString name(const QString &file);
    // A key of a group in one of the freedesktop key files (desktop entries, mimeapps.list, mime
    // caches); empty when absent, or when the file is not a regular file of at most maxBytes.
    static QString value(const QString &file, QLatin1String group, QStringView key, qint64 maxBytes);
};

} // namespace sorvik::platform
