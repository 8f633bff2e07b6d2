/*
 * Keeps queued tasks and timers under one mutex and runs them on the thread that calls
 * runUntilIdle or advance. m_timers is ordered by due time, then id, so timers due together fire
 * in the order they were set. m_timerDue leads from an id back to that key, so both maps must
 * change together.
 */
#include "tests/support/ManualExecutor.h"

namespace sorvik::test {

void ManualExecutor::post(Task task)
{
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
}

Executor::TimerId ManualExecutor::postAfter(Duration delay, Task task)
{
    std::lock_guard lock(m_mutex);
    const TimerId id = m_nextTimer++;
    const Duration due = m_now + delay;
    m_timers.emplace(std::make_pair(due, id), std::move(task));
    m_timerDue.emplace(id, due);
    return id;
}

void ManualExecutor::cancel(TimerId id)
{
    std::lock_guard lock(m_mutex);
    // A timer that has fired or been cancelled is absent here, which makes cancelling it again
    // harmless.
    const auto it = m_timerDue.find(id);
    if (it == m_timerDue.end())
        return;
    m_timers.erase(std::make_pair(it->second, id));
    m_timerDue.erase(it);
}

bool ManualExecutor::runOne()
{
    Task task;
    {
        std::lock_guard lock(m_mutex);
        if (!m_timers.empty() && m_timers.begin()->first.first <= m_now) {
            auto node = m_timers.extract(m_timers.begin());
            m_timerDue.erase(node.key().second);
            task = std::move(node.mapped());
        } else if (!m_tasks.empty()) {
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        } else {
            return false;
        }
    }
    // Runs with the mutex released, so the task may itself post, set timers or cancel them without
    // deadlock.
    task();
    return true;
}

int ManualExecutor::runUntilIdle()
{
    int count = 0;
    while (runOne())
        ++count;
    return count;
}

void ManualExecutor::advance(Duration by)
{
    const Duration target = m_now + by;
    runUntilIdle();
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_timers.empty() || m_timers.begin()->first.first > target)
                break;
            // Stops at each due time instead of jumping to target. On advance(10) from 0, a timer
            // at 4 that sets another 3 later puts it at 7, and both fire.
            m_now = m_timers.begin()->first.first;
        }
        runUntilIdle();
    }
    {
        std::lock_guard lock(m_mutex);
        m_now = target;
    }
    runUntilIdle();
}

Executor::Duration ManualExecutor::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

bool ManualExecutor::hasPendingTimers() const
{
    std::lock_guard lock(m_mutex);
    return !m_timers.empty();
}

std::size_t ManualExecutor::queuedTasks() const
{
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

} // namespace sorvik::test
