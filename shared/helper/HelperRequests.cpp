#include "shared/helper/HelperRequests.h"

namespace sorvik {
namespace {

// Clears the running flag however the launch ends.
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

HelperRequests::Outcome HelperRequests::run(std::string_view taskID, std::string_view authorization, uid_t callerUID)
{
    const auto task = PrivilegedHelper::task(taskID);
    if (!task)
        return HelperError::unknownTask;

    bool authorized = false;
    try {
        authorized = m_authorize && m_authorize(*task, authorization);
    } catch (...) {
        authorized = false;
    }
    if (!authorized)
        return HelperError::notAuthorized;

    {
        std::lock_guard guard(m_lock);
        if (m_running)
            return HelperError::busy;
        m_running = true;
    }
    RunningFlag flag(m_lock, m_running);
    try {
        return m_launch ? m_launch(*task, callerUID) : Outcome(HelperError::engineFailed);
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
