/*
 * Tracks reader threads with a running count and weak references to their connections, all guarded
 * by one mutex. A reader is counted in before it starts and out as its last act. Stopping bars new
 * ones, closes live connections and blocks until the count is zero.
 */
#include "SorvikKit/approvals/ApprovalWatchers.h"

#include "SorvikKit/approvals/ApprovalConnection.h"

#include <algorithm>

namespace sorvik {

bool ApprovalWatchers::enter(const std::shared_ptr<ApprovalConnection> &connection)
{
    std::lock_guard lock(m_mutex);
    if (m_stopped)
        return false;
    // leave() only lowers the count, so entries of connections already gone are cleared here,
    // before the list grows.
    std::erase_if(m_connections, [](const auto &weak) { return weak.expired(); });
    m_connections.push_back(connection);
    ++m_running;
    return true;
}

void ApprovalWatchers::leave()
{
    std::lock_guard lock(m_mutex);
    --m_running;
    m_idle.notify_all();
}

void ApprovalWatchers::stop()
{
    std::vector<std::shared_ptr<ApprovalConnection>> live;
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        for (const auto &weak : m_connections) {
            if (auto connection = weak.lock())
                live.push_back(std::move(connection));
        }
        m_connections.clear();
    }
    // Outside the lock: dropping the last reference joins a reader, which still has to leave().
    for (const auto &connection : live)
        connection->close();
    live.clear();
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return m_running == 0; });
}

} // namespace sorvik
