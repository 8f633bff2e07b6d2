#pragma once
// Keeps the background monitor to one running instance per user: "monitor.lock" in the shared
// container, locked by the running monitor for its whole life and holding its pid, so the app can
// find the monitor it has to stop. The lock belongs to the open file, so the kernel drops it when
// the monitor ends, however it ends: a crash leaves no stale lock behind.

#include "shared/files/SharedFiles.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace sorvik {

class MonitorLock
{
public:
    static constexpr std::string_view fileName = "monitor.lock";

    enum class Claim {
        Acquired, // this process is the monitor now
        HeldElsewhere, // another monitor runs
        Failed, // the file could not be made or locked; see problem()
    };

    explicit MonitorLock(SharedFiles files);
    // Releases the lock.
    ~MonitorLock();
    MonitorLock(const MonitorLock &) = delete;
    MonitorLock &operator=(const MonitorLock &) = delete;

    // Takes the lock and writes our pid into the file.
    Claim claim();
    const std::string &problem() const { return m_problem; }

    // The pid the running monitor wrote; none when no process holds the lock (or it has not written
    // its pid yet). Only looks: never takes the lock, even for a moment.
    static std::optional<pid_t> holder(const SharedFiles &files);
    static bool isHeld(const SharedFiles &files);

private:
    SharedFiles m_files;
    int m_fd = -1;
    std::string m_problem;
};

} // namespace sorvik
