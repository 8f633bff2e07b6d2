#pragma once
// What the app model is built from besides its own stores: where work runs, the clock, the user's
// preferences, how an engine is started, and the readers of the startup disk and the monitor's files.
// The program passes the real ones; tests pass a manual executor, a fake clock and a scripted engine.

#include "SorvikKit/activity/ActivitySampler.h"
#include "SorvikKit/channel/EngineClient.h"
#include "SorvikKit/overview/CapacityStore.h"
#include "SorvikKit/overview/ChangeStore.h"
#include "shared/files/SharedFiles.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sorvik {

class AppActivation;
class Clock;
class Executor;
class HelperService;
class InstallProcess;
class MonitorService;
class NotificationCenter;
class SettingsStore;

namespace platform {
class DesktopNotifier;
}

struct AppServices
{
    Executor &main;
    // Reads that may block (the startup disk's capacity).
    Executor &background;
    const Clock &clock;
    // The app's own preferences domain.
    SettingsStore &defaults;
    AppActivation &activation;
    // Called for every engine start, so each start checks the engine again.
    EngineClient::TransportFactory engineTransport;
    CapacityStore::Reader startupDisk;
    // The engine client's executor; none gives the client a thread of its own.
    Executor *engineThread = nullptr;
    // What the Disk activity page measures; none measures nothing.
    std::shared_ptr<ActivitySampler> activitySampler;
    // The shared container with the monitor's activity files, which the app's reader reads; none
    // leaves them absent.
    std::optional<SharedFiles> container;
    // Where the activity page's reads run; none runs them on background.
    Executor *activityThread = nullptr;
    // The privileged helper; none gives the model the real client of the installed helper.
    HelperService *helper = nullptr;
    // The queue of the engine's install runs; none: the model runs the engine beside this program.
    InstallProcess *installs = nullptr;
    // Where the notice of a finished fix run goes; none posts nothing.
    platform::DesktopNotifier *notifier = nullptr;

    // The monitor's login item; none where the session has none to offer (previews).
    MonitorService *loginItem = nullptr;
    // The monitor program's stamp, read right before the start-up registration.
    std::function<std::optional<std::string>()> monitorStamp;
    // Where the login item's calls run, since stopping a monitor may take seconds; none: background.
    Executor *loginItemThread = nullptr;
    // The monitor's settings domain, for the status item's settings; none: they are only announced.
    SettingsStore *monitorDefaults = nullptr;
    // Where settings changes are announced to the monitor; none: only within the app.
    NotificationCenter *notices = nullptr;
    // The shared container's files; none: the program has no container.
    std::function<std::optional<SharedFiles>()> sharedFiles;
    // This process, which an installing engine waits for, and how the app quits for the restart.
    int processId = 0;
    std::function<void()> terminate;
};

} // namespace sorvik
