/*
 * Takes one request through lookup, admission, authorisation and launch, stopping at the first
 * step that says no. The mutex guards only the running flag, and is never held while a callback
 * runs.
 */
#include "shared/helper/HelperRequests.h"

namespace sorvik {
namespace {

// Clears the running flag however the request ends.
class RunningFlag
{
public:
    RunningFlag(std::mutex &lock, bool &running)
        : m_lock(lock)
        , m_running(running)
    { }
    ~RunningFlag()
    {
        std::lock_guard guard(m_lock);
        m_running = false;
    }
    // A copy would clear the flag a second time, possibly while a later request holds it.
    RunningFlag(const RunningFlag &) = delete;
    RunningFlag &operator=(const RunningFlag &) = delete;

private:
    std::mutex &m_lock;
    bool &m_running;
};

} // namespace

HelperRequests::HelperRequests(Authorize authorize, Launch launch)
    : m_authorize(std::move(authorize))
    , m_launch(std::move(launch))
{ }

HelperRequests::Outcome HelperRequests::run(std::string_view taskID, const Caller &caller)
{
    const auto task = PrivilegedHelper::task(taskID);
    if (!task)
        return HelperError::unknownTask;
    {
        // Test and set share one lock, so two threads cannot both be admitted. The block ends
        // before the callbacks, which may take long and would otherwise stall isRunning().
        std::lock_guard guard(m_lock);
        if (m_running)
            return HelperError::busy;
        m_running = true;
    }
    // Created only after this request has set the flag; a request turned away as busy must not
    // clear the flag of the one running.
    RunningFlag flag(m_lock, m_running);
    switch (authorize(*task, caller)) {
    case Authorization::refused:
        return HelperError::notAuthorized;
    case Authorization::dismissed:
        return Dismissed {};
    case Authorization::granted:
        break;
    }
    // Widens the two-way launch result to the three-way outcome by moving out whichever
    // alternative is held.
    return std::visit([](auto &&result) -> Outcome { return std::move(result); }, launch(*task, caller.uid));
}

HelperRequests::Authorization HelperRequests::authorize(const PrivilegedHelper::Task &task, const Caller &caller) const
{
    try {
        // A missing callback refuses, so nothing is granted by default.
        return m_authorize ? m_authorize(task, caller) : Authorization::refused;
    } catch (...) {
        return Authorization::refused;
    }
}

HelperRequests::LaunchResult HelperRequests::launch(const PrivilegedHelper::Task &task, uid_t callerUID) const
{
    try {
        return m_launch ? m_launch(task, callerUID) : LaunchResult(HelperError::engineFailed);
    } catch (...) {
        return HelperError::engineFailed;
    }
}

bool HelperRequests::isRunning() const
{
    std::lock_guard guard(m_lock);
    return m_running;
}

} // namespace sorvik
