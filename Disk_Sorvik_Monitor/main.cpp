// The background monitor: started at login from the user's autostart entry, with an icon in the
// desktop's tray and its drop-down panel. One runs per user; a second start leaves at once.

#include "Disk_Sorvik_Monitor/BuildInfo.h"
#include "Disk_Sorvik_Monitor/EngineHistory.h"
#include "Disk_Sorvik_Monitor/LowSpaceNotifier.h"
#include "Disk_Sorvik_Monitor/Monitor.h"
#include "Disk_Sorvik_Monitor/SystemSampler.h"
#include "Disk_Sorvik_Monitor/tray/MenuBarController.h"
#include "Disk_Sorvik_Monitor/tray/SystemTrayIcon.h"
#include "SorvikUI/accessibility/ScrollAreaAccessible.h"
#include "SorvikUI/appearance/AppLook.h"
#include "SorvikUI/controls/ReturnPressesButton.h"
#include "SorvikUI/theme/AppStyle.h"
#include "SorvikUI/theme/Typography.h"
#include "platform/DBusNotificationCenter.h"
#include "platform/DesktopLauncher.h"
#include "platform/PortalAppearance.h"
#include "platform/QtExecutor.h"
#include "platform/QuitOnSignal.h"
#include "platform/SessionWatcher.h"
#include "platform/X11Preference.h"
#include "platform/instance/AppOpener.h"
#include "platform/notifications/FreedesktopNotifier.h"
#include "platform/volumes/MountWatcher.h"
#include "platform/volumes/UDisksEjector.h"
#include "shared/core/Log.h"
#include "shared/core/SerialExecutor.h"
#include "shared/files/MonitorLock.h"
#include "shared/process/BrokenPipes.h"
#include "shared/process/BuiltEngine.h"
#include "shared/process/EngineLocation.h"
#include "shared/settings/FileSettingsStore.h"
#include "shared/settings/MenuBarSettings.h"

#include <QApplication>

#include <optional>
#include <unistd.h>

using namespace sorvik;

namespace {

// False when another monitor already runs for this user.
bool claimInstance(std::optional<MonitorLock> &lock, const std::optional<SharedFiles> &files, const Log &log)
{
    // Without a container there is nothing to lock, so the monitor starts without checking for
    // another.
    if (!files)
        return true;
    // Built in the caller's variable, so the lock object outlives this call and lasts until main
    // returns.
    lock.emplace(*files);
    switch (lock->claim()) {
    case MonitorLock::Claim::HeldElsewhere:
        log.info("Another monitor is running for this user");
        return false;
    // Only HeldElsewhere stops the start; a lock that fails in some other way is logged and the
    // monitor runs without it.
    case MonitorLock::Claim::Failed:
        log.error("Running without the single-instance lock: " + lock->problem());
        return true;
    case MonitorLock::Claim::Acquired:
        // Acquired may still carry a problem: the lock is held, but the app lacks what it needs to
        // find this process.
        if (!lock->problem().empty())
            log.error("The app cannot find this monitor to stop it: " + lock->problem());
        return true;
    }
    return true;
}

} // namespace

// Returns 1 when there is no settings folder, 0 when another monitor holds the lock, else the
// event loop's exit code. The objects below hold references to one another and are destroyed in
// reverse order, so each must stay declared after the ones it uses.
int main(int argc, char *argv[])
{
    keepRunningWhenReadersGo();
    const Log log("com.qetra.DiskSorvik.Monitor", "monitor");
    const auto settingsFolder = FileSettingsStore::defaultDirectory();
    if (!settingsFolder) {
        log.error(FileSettingsStore::kNoDefaultDirectory);
        return 1;
    }
    const auto files = SharedFiles::current(std::string(BuildInfo::appGroup));
    std::optional<MonitorLock> lock;
    // Checked before QApplication exists, so a second start leaves without connecting to the
    // display; 0 because that is no error.
    if (!claimInstance(lock, files, log))
        return 0;

    // Must come before QApplication, which picks its platform plugin while it is constructed.
    platform::X11Preference::apply(argc, argv);
    QApplication app(argc, argv);
    ScrollAreaAccessible::install();
    ReturnPressesButton::install();
    QApplication::setApplicationName(QStringLiteral("disk-sorvik-monitor"));
    QApplication::setDesktopFileName(QStringLiteral("com.qetra.DiskSorvik.Monitor"));
    // The panel comes and goes as a window of this program; with Qt's default, closing it could
    // end the monitor.
    QApplication::setQuitOnLastWindowClosed(false);
    // QApplication takes ownership of the style, so nothing here deletes it.
    QApplication::setStyle(new sorvik::AppStyle);
    Typography::applyToApplication();
    platform::QuitOnSignal quitOnSignal;

    const std::string self = ownProgramPath();
    QtExecutor mainThread;
    SystemClock clock;
    SystemSampler sampler(SystemSampler::currentHome());
    FileSettingsStore defaults(*settingsFolder, std::string(MenuBarSettings::domain));
    platform::AppOpener opener(platform::AppOpener::appBeside(self), platform::AppOpener::currentSocketPath());
    // The callback keeps a reference to opener, so opener has to be declared first and outlive the
    // notifier.
    platform::FreedesktopNotifier desktop([&opener](const std::string &link) { opener.open(link); });
    LowSpaceNotifier notifier(desktop);
    const std::string engine = EngineHistory::engineBeside(self);
    EngineHistory history({ engine, BuiltEngine::rulesFor(engine), OneShotRunner::Limits {} });

    // The tray's one reader of the container: the app writes the summary, the monitor the rest.
    SerialExecutor filesThread("sorvik-files");
    using File = SharedFilesReader::File;
    SharedFilesReader reader(files, { File::summary, File::history, File::activity, File::daily }, mainThread,
                             filesThread);
    // The monitor gets the same reader that the tray controller subscribes to below, so what it
    // reports there can reach the panel.
    Monitor monitor({ clock, mainThread, sampler, defaults, notifier, history, files, ActivityCalendar(), &reader });

    // The panel follows the desktop's look unless the user picked one in the app.
    platform::PortalAppearance portal;
    portal.start();
    AppLook look(portal);
    platform::DBusNotificationCenter center;
    SystemTrayIcon tray;
    platform::UDisksEjector ejector;
    // Takes callbacks where a fresh answer is needed: the mounted volumes and the appearance
    // setting are read at each call rather than once here.
    MenuBarController controller({
        clock,
        mainThread,
        sampler,
        defaults,
        center,
        tray,
        opener,
        ejector,
        [] { return MountedVolumes::current(); },
        [&] { return appearancesetting::readFresh(MenuBarSettings::domain, *settingsFolder); },
        [] {
            const QStringList monitors =
                platform::DesktopLauncher::systemMonitors(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
            // By now the controller has closed the panel, so a failure shows only in the log.
            if (!platform::DesktopLauncher::launchFirst(monitors))
                Log("com.qetra.DiskSorvik.Monitor", "menubar").info("No system monitor app to open");
        },
        [] { QCoreApplication::quit(); },
        reader,
        ActivityCalendar(),
        static_cast<std::int32_t>(::getpid()),
    });
    // A tray that the desktop draws light (it prefers light) gets dark ink. Without a preference the
    // tray may be either (a stand-alone tray is often light), so the icon is drawn to read on both.
    auto followTray = [&] {
        switch (portal.colorScheme()) {
        case platform::ColorScheme::light:
            return controller.setTrayLook(Look::light);
        case platform::ColorScheme::dark:
            return controller.setTrayLook(Look::dark);
        case platform::ColorScheme::noPreference:
            break;
        }
        controller.setTrayLook(std::nullopt);
    };
    // The controller is the context object, so Qt drops this connection, like the ones below, when
    // the controller is destroyed; the lambdas use it by reference.
    QObject::connect(&portal, &platform::DesktopAppearance::changed, &controller, followTray);
    // Run once by hand: no icon exists yet, so setTrayLook only stores the look, and the first
    // image is already drawn with it.
    followTray();
    platform::SessionWatcher session;
    QObject::connect(&session, &platform::SessionWatcher::sessionActiveChanged, &controller, [&](bool active) {
        active ? controller.sessionDidBecomeActive() : controller.sessionDidResignActive();
    });
    QObject::connect(&session, &platform::SessionWatcher::screensAsleepChanged, &controller,
                     [&](bool asleep) { asleep ? controller.screensDidSleep() : controller.screensDidWake(); });
    // Started after both connections, so no signal it sends from here on is missed.
    session.start();
    platform::MountWatcher mounts;
    QObject::connect(&mounts, &platform::MountWatcher::changed, &controller, [&] { controller.volumesChanged(); });

    // Runs the first tick before the icon is shown and before the event loop starts.
    monitor.start();
    controller.start();
    return app.exec();
}
