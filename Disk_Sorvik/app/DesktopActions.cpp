/*
 * Builds two sets of desktop calls for the views: one that launches real programs and one whose
 * calls all decline. The real set relies on two helpers, one trying a list of installed settings
 * programs in turn, the other starting a program of the app's own by its path. Programs are
 * started detached, so they outlive the app. An answer of true says that the start worked, not
 * that a window appeared.
 */
#include "Disk_Sorvik/app/DesktopActions.h"

#include "SorvikKit/monitor/LoginItemService.h"
#include "shared/core/Environment.h"
#include "shared/process/EngineLocation.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <unistd.h>

namespace sorvik {
namespace {

// Starts the first of the commands whose program is installed.
bool startFirstOf(const std::vector<QStringList> &commands)
{
    // The list is in order of preference. A program that is found but fails to start also gives
    // way to the next one. Each command needs at least its program name; what follows it becomes
    // the arguments, so systemsettings is run with kcm_autostart.
    for (const QStringList &command : commands) {
        const QString program = QStandardPaths::findExecutable(command.front());
        if (!program.isEmpty() && QProcess::startDetached(program, command.mid(1), QDir::homePath()))
            return true;
    }
    return false;
}

bool openSessionStartupSettings()
{
    if (startFirstOf({ { "gnome-session-properties" },
                       { "systemsettings", "kcm_autostart" },
                       { "systemsettings5", "kcm_autostart" },
                       { "xfce4-session-settings" } }))
        return true;
    // Without a settings app the entries are plain files the user can change in Files.
    const auto folder = LoginItemService::autostartFolderIn(currentEnvironment());
    // Without an autostart folder this answers false before the pointer is used.
    return folder && QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder->string())));
}

bool startOwn(const std::string &program, const QStringList &arguments)
{
    // Starting in the root folder keeps the new process from holding on to the folder the app was
    // started in.
    return !program.empty() && QProcess::startDetached(QString::fromStdString(program), arguments, QStringLiteral("/"));
}

} // namespace

DesktopActions DesktopActions::system()
{
    DesktopActions actions;
    actions.openUrl = [](const QUrl &url) {
        return QDesktopServices::openUrl(url);
    };
    actions.mailApp = [] {
        return platform::MailApps::defaultApp();
    };
    actions.openAccessSettings = [] {
        return startFirstOf(
            { { "gnome-control-center", "applications" }, { "systemsettings", "kcm_flatpak" }, { "flatseal" } });
    };
    actions.openStartupApplications = openSessionStartupSettings;
    actions.showWidgets = [] {
        return startOwn(libexecProgramBeside(ownProgramPath(), "disk-sorvik-widgets"), {});
    };
    actions.relaunch = [] {
        // The new instance learns which process to wait for from the number, as in
        // --replacing=4242.
        return startOwn(ownProgramPath(), { QStringLiteral("--replacing=%1").arg(::getpid()) });
    };
    return actions;
}

DesktopActions DesktopActions::none()
{
    DesktopActions actions;
    actions.openUrl = [](const QUrl &) {
        return false;
    };
    actions.mailApp = [] {
        return std::optional<platform::MailApps::App>();
    };
    actions.openAccessSettings = [] {
        return false;
    };
    actions.openStartupApplications = [] {
        return false;
    };
    actions.showWidgets = [] {
        return false;
    };
    actions.relaunch = [] {
        return false;
    };
    return actions;
}

} // namespace sorvik
