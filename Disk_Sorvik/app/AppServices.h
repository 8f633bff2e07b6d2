#pragma once
// What the app model is built from besides its own stores: where work runs, the clock, the user's
// preferences, how an engine is started, and the readers of the startup disk and the monitor's files.
// The program passes the real ones; tests pass a manual executor, a fake clock and a scripted engine.

#include "SorvikKit/activity/ActivitySampler.h"
#include "SorvikKit/channel/EngineClient.h"
#include "SorvikKit/overview/CapacityStore.h"
#include "SorvikKit/overview/ChangeStore.h"
#include "shared/files/SharedFiles.h"

#include <memory>
#include <optional>

namespace sorvik {

class AppActivation;
class Clock;
class Executor;
class SettingsStore;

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
    ChangeStore::ActivityReader activity;
    // The engine client's executor; none gives the client a thread of its own.
    Executor *engineThread = nullptr;
    // What the Disk activity page measures; none measures nothing.
    std::shared_ptr<ActivitySampler> activitySampler;
    // The shared container with the monitor's activity files; none leaves them absent.
    std::optional<SharedFiles> container;
    // Where the activity page's reads run; none runs them on background.
    Executor *activityThread = nullptr;
};

} // namespace sorvik
