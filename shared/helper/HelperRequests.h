#pragma once
// The privileged helper's gate: checks a request's task and authorisation, then runs at most one task
// at a time; a second request while one runs is refused as busy, not queued. One instance per helper
// process, shared by all connections; run() may be called from any thread.

#include "shared/helper/HelperError.h"
#include "shared/helper/PrivilegedHelper.h"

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
    // The engine's output, or why the task did not run.
    using Outcome = std::variant<std::string, HelperError>;
    // Whether the caller's authorisation grants the task's right; never asks the user.
    using Authorize = std::function<bool(const PrivilegedHelper::Task &, std::string_view authorization)>;
    // Runs the task as root for the caller; called with no lock held.
    using Launch = std::function<Outcome(const PrivilegedHelper::Task &, uid_t callerUID)>;

    HelperRequests(Authorize authorize, Launch launch);

    // Unknown task before authorisation, authorisation before busy. Never throws: a callback that
    // throws counts as a refusal or a failed engine, and the running flag is cleared on every path.
    Outcome run(std::string_view taskID, std::string_view authorization, uid_t callerUID);

    bool isRunning() const;

private:
    Authorize m_authorize;
    Launch m_launch;
    mutable std::mutex m_lock;
    bool m_running = false;
};

} // namespace sorvik
