#pragma once
// Which of the user's processes run an installed app, and asking them to quit. A process runs the app
// when its executable is the app's own file (an AppImage) or lies in the app's folder (a Flatpak
// deployment), or when its cgroup scope or install path names the app's id (a launcher's
// app-<launcher>-<id>-N.scope, Flatpak's app-flatpak-<id>-N.scope, snap.<name>.*).

#include "shared/activity/ProcessSample.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct AppProcesses
{
    struct App
    {
        std::string path; // the app's file or folder
        std::optional<std::string> bundleId; // desktop-file id, Flatpak id or snap name
    };

    static bool runs(const ProcessSample &process, const App &app);
    static std::vector<ProcessSample> of(const App &app, const std::vector<ProcessSample> &processes);

    // Sends SIGTERM, a request to quit that the app may handle, to each process that still lives the
    // life it was sampled in (same pid and start time, checked through a pidfd so a reused pid is never
    // hit). Never a forced kill. Returns how many were asked.
    static std::size_t askToQuit(const std::vector<ProcessSample> &processes,
                                 const std::filesystem::path &procRoot = "/proc");
};

} // namespace sorvik
