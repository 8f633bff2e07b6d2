#pragma once
// The monitor as a login item of the desktop session: an XDG autostart entry,
// ~/.config/autostart/com.qetra.DiskSorvik.Monitor.desktop. Registering writes the entry and starts the
// monitor at once; unregistering removes it and stops the running monitor, found through the lock file
// it holds in the shared container. The user's own switch in the session's startup settings (Hidden or
// X-GNOME-Autostart-enabled=false) is kept and reads as needing their approval.

#include "SorvikKit/monitor/MonitorService.h"
#include "shared/core/Environment.h"
#include "shared/files/SharedFiles.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace sorvik {

class LoginItemService final : public MonitorService
{
public:
    static constexpr std::string_view kEntryName = "com.qetra.DiskSorvik.Monitor.desktop";
    static constexpr std::string_view kMonitorName = "disk-sorvik-monitor";

    // monitor: the monitor program; autostartFolder: none where the session's folder is unknown (no
    // home); container: where the running monitor keeps its lock, none without one.
    LoginItemService(std::string monitor, std::optional<std::filesystem::path> autostartFolder,
                     std::optional<SharedFiles> container);

    // ${XDG_CONFIG_HOME:-~/.config}/autostart; none without an absolute home.
    static std::optional<std::filesystem::path> autostartFolderIn(const Environment &environment);
    // The monitor of the app at appProgram: <prefix>/libexec/disk-sorvik/disk-sorvik-monitor.
    static std::string monitorBeside(const std::string &appProgram);

    bool isSupported() const override { return m_autostartFolder.has_value(); }
    MonitorStatus status() const override;
    std::optional<std::string> registerItem() override;
    std::optional<std::string> unregisterItem() override;
    // Stops a running monitor only when it runs another program than the one now at its place (the
    // file was replaced by an update, or the app moved).
    std::optional<std::string> renewItem() override;

    // "<monitor path>|<modification time in seconds>": changes when the app moved or the monitor
    // program was replaced; none when the program cannot be read.
    std::optional<std::string> bundleStamp() const;

    std::optional<std::filesystem::path> entryPath() const;
    // The entry's text; none for a path an entry cannot hold (control characters).
    static std::optional<std::string> entryText(const std::string &monitor, bool hidden, bool autostartDisabled);

    // How long unregistering waits for the running monitor to let go of its lock.
    static constexpr std::chrono::milliseconds kStopWait { 3'000 };

private:
    std::optional<std::string> startMonitor() const;
    void stopRunningMonitor() const;
    bool isOurMonitor(pid_t pid) const;
    bool runsCurrentProgram(pid_t pid) const;

    std::string m_monitor;
    std::optional<std::filesystem::path> m_autostartFolder;
    std::optional<SharedFiles> m_container;
};

} // namespace sorvik
