// The background monitor: started at login from the user's autostart entry, without a window. One runs
// per user; a second start leaves at once.

#include "Disk_Sorvik_Monitor/BuildInfo.h"
#include "Disk_Sorvik_Monitor/EngineHistory.h"
#include "Disk_Sorvik_Monitor/LowSpaceNotifier.h"
#include "Disk_Sorvik_Monitor/Monitor.h"
#include "Disk_Sorvik_Monitor/SystemSampler.h"
#include "SorvikKit/channel/QtExecutor.h"
#include "SorvikKit/shell/EngineLocation.h"
#include "platform/QuitOnSignal.h"
#include "platform/instance/AppOpener.h"
#include "platform/notifications/FreedesktopNotifier.h"
#include "shared/core/Log.h"
#include "shared/files/MonitorLock.h"
#include "shared/process/BuiltEngine.h"
#include "shared/settings/FileSettingsStore.h"
#include "shared/settings/MenuBarSettings.h"

#include <QGuiApplication>

#include <optional>

using namespace sorvik;

namespace {

// False when another monitor already runs for this user.
bool claimInstance(std::optional<MonitorLock> &lock, const std::optional<SharedFiles> &files, const Log &log)
{
    if (!files)
        return true;
    lock.emplace(*files);
    switch (lock->claim()) {
    case MonitorLock::Claim::HeldElsewhere:
        log.info("Another monitor is running for this user");
        return false;
    case MonitorLock::Claim::Failed:
        log.error("Running without the single-instance lock: " + lock->problem());
        return true;
    case MonitorLock::Claim::Acquired:
        if (!lock->problem().empty())
            log.error("The app cannot find this monitor to stop it: " + lock->problem());
        return true;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    const Log log("com.qetra.DiskSorvik.Monitor", "monitor");
    const auto files = SharedFiles::current(std::string(BuildInfo::appGroup));
    std::optional<MonitorLock> lock;
    if (!claimInstance(lock, files, log))
        return 0;

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("disk-sorvik-monitor"));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    platform::QuitOnSignal quitOnSignal;

    const std::string self = ownProgramPath();
    QtExecutor mainThread;
    SystemClock clock;
    SystemSampler sampler(SystemSampler::currentHome());
    FileSettingsStore defaults(FileSettingsStore::defaultDirectory(), std::string(MenuBarSettings::domain));
    platform::AppOpener opener(platform::AppOpener::appBeside(self), platform::AppOpener::currentSocketPath());
    platform::FreedesktopNotifier desktop([&opener](const std::string &link) { opener.open(link); });
    LowSpaceNotifier notifier(desktop);
    const std::string engine = EngineHistory::engineBeside(self);
    EngineHistory history({ engine, BuiltEngine::rulesFor(engine), OneShotRunner::Limits {} });

    Monitor monitor({ clock, mainThread, sampler, defaults, notifier, history, files, ActivityCalendar() });
    monitor.start();
    return app.exec();
}
