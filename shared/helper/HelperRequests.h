#pragma once
// The privileged helper's gate: looks up a request's task, admits one task at a time, asks whether the
// caller may run it and runs it. A second request while one is being authorised or runs is refused as
// busy at once, not queued, and never reaches the password dialog. One instance per helper process,
// shared by all connections; run() may be called from any thread.

#include "shared/helper/HelperError.h"
#include "shared/helper/PrivilegedHelper.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <variant>

namespace sorvik {

class HelperRequests
{
public:
    // Who asked: the process the authorisation is checked for, and the connection it asked on.
    struct Caller
    {
        pid_t pid = 0;
        std::uint64_t startTime = 0; // clock ticks after boot, from /proc/<pid>/stat
        uid_t uid = 0;
        int connection = -1; // a hang-up here ends a pending authorisation
    };

    enum class Authorization { granted, refused, dismissed };
    // The user closed the password dialog: neither output nor an error.
    struct Dismissed
    {
        bool operator==(const Dismissed &) const = default;
    };

    using LaunchResult = std::variant<std::string, HelperError>;
    // The engine's output, why the task did not run, or the dismissed dialog.
    using Outcome = std::variant<std::string, HelperError, Dismissed>;
    // Asks whether the caller may run the task; may ask the user and wait for the answer.
    using Authorize = std::function<Authorization(const PrivilegedHelper::Task &, const Caller &)>;
    // Runs the task as root for the caller; called with no lock held.
    using Launch = std::function<LaunchResult(const PrivilegedHelper::Task &, uid_t callerUID)>;

    HelperRequests(Authorize authorize, Launch launch);

    // Unknown task first, then busy, then the authorisation, then the launch. The running flag is taken
    // before the authorisation and given back on every path, a refusal included. Never throws: a
    // callback that throws counts as a refusal or a failed engine.
    Outcome run(std::string_view taskID, const Caller &caller);

    bool isRunning() const;

private:
    Authorization authorize(const PrivilegedHelper::Task &task, const Caller &caller) const;
    LaunchResult launch(const PrivilegedHelper::Task &task, uid_t callerUID) const;

    Authorize m_authorize;
    Launch m_launch;
    mutable std::mutex m_lock;
    bool m_running = false;
};

} // namespace sorvik
