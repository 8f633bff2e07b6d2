#pragma once
// Puts every sampled process into exactly one group: the app it belongs to, the command a shell
// started, a known service, the system, or the process itself. Pure computation over the samples.
//
// Group ids are stored in app-activity.json, so their forms are fixed:
//   app      "app:<desktop-file id>"  a desktop entry or Flatpak app, e.g. app:org.gnome.Terminal,
//                                     app:org.mozilla.firefox; bundlePath "<desktop-file id>.desktop"
//            "app:snap.<snap name>"   a Snap app, e.g. app:snap.firefox; no bundlePath
//   tool     "tool:<tool name>"       a command started from a shell, named by its script for
//                                     interpreters, e.g. tool:claude-code
//   service  "service:<name>"         a row of the service table (service:file-index) or a unit of
//                                     system.slice (service:cups for cups.service)
//   system   "system:"                the operating system as a whole, named "System"
//   process  "process:<tool name>"    anything else, e.g. process:rg
//
// An app is known from the process's cgroup (app-[<launcher>-]<id>-<n>.scope, app-<id>.slice,
// app-flatpak-<id>-<n>.scope, snap.<name>.<app>-<uuid>.scope) or from an executable inside a
// Flatpak or Snap installation. Everything an app starts inherits its cgroup, so only the app's own
// top process stands for it; a process whose parent has the same app identity is reached through
// the ancestor walk instead, which lets commands typed into a terminal count as tools.

#include "shared/activity/ProcessGroup.h"
#include "shared/activity/ProcessSample.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct ProcessGroups
{
    static constexpr std::string_view systemID = "system:";
    static constexpr std::string_view systemName = "System";

    // A display name for an app key ("org.gnome.Terminal", "snap.firefox"), from its desktop entry.
    using AppNames = std::function<std::optional<std::string>(const std::string &appKey)>;

    static const std::set<std::string, std::less<>> &shells();

    static std::map<std::int32_t, ProcessGroup> assign(const std::vector<ProcessSample> &samples,
                                                       const AppNames &names = {});

    // Naming rules shared with the naming of who asked the engine to act.
    static std::string toolName(const ProcessSample &sample);
    static std::string scriptToolName(const std::string &script);
    static bool isVersionLike(std::string_view text);

    struct AppIdentity
    {
        std::string key; // "org.gnome.Terminal" or "snap.firefox"
        bool isSnap = false;
        bool operator==(const AppIdentity &) const = default;
    };
    static std::optional<AppIdentity> appFromCgroup(std::string_view cgroup);
    static std::optional<AppIdentity> appFromPath(std::string_view path);
    // The app this very process stands for: an executable inside an app installation, or the top
    // process of an app's cgroup (its parent, when known, has another identity). Interpreters running
    // a script stand for the script, never for an app.
    static std::optional<ProcessGroup> ownApp(const ProcessSample &sample, const ProcessSample *parent,
                                              const AppNames &names = {});
    // The unit of a system service ("cups" for /system.slice/cups.service), or none.
    static std::optional<std::string> systemUnit(std::string_view cgroup);
};

} // namespace sorvik
