#pragma once
// Starts an installed desktop app by its desktop-file id, the way a launcher does: the entry found
// in the freedesktop application folders, its Exec line split by the Desktop Entry rules, and the
// program started detached with the user's own platform choice.

#include <QString>
#include <QStringList>

namespace sorvik::platform {

class DesktopLauncher
{
public:
    DesktopLauncher() = delete;

    // The program and its arguments from an Exec value (string escapes and quoting undone, field
    // codes for files and URLs dropped, %c the name, %k the entry's file, %i the icon option); empty
    // when the value is malformed (an open quote, an unknown field code).
    static QStringList arguments(const QString &exec, const QString &name = {}, const QString &icon = {},
                                 const QString &file = {});
    // Whether the entry's program (and its TryExec) can be found and run.
    static bool isInstalled(const QString &file);
    // Starts the first of the ids that is installed; false when none is or it would not start.
    static bool launchFirst(const QStringList &desktopIds);

    // The desktops' own system monitors, those of the desktops named in currentDesktops
    // (XDG_CURRENT_DESKTOP, colon-separated) first.
    static QStringList systemMonitors(const QString &currentDesktops);
};

} // namespace sorvik::platform
