/*
 * Runs tasks and timers one at a time on a single thread. Callers queue work under the mutex and
 * wake the loop in run, which takes one item per turn and calls it unlocked, so a task may itself
 * post work or set and cancel timers.
 */
#include "shared/core/SerialExecutor.h"

#include <pthread.h>

namespace sorvik {

// The thread starts in the body, after the queues, mutex and flags are initialised, because run
// uses them at once.
SerialExecutor::SerialExecutor(std::string name)
{
    m_thread = std::thread([this, name = std::move(name)] {
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        run();
    });
}

SerialExecutor::~SerialExecutor()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void SerialExecutor::post(Task task)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

Executor::TimerId SerialExecutor::postAfter(Duration delay, Task task)
{
    const auto due = std::chrono::steady_clock::now() + delay;
    TimerId id;
    {
        std::lock_guard lock(m_mutex);
        // An id is used up even while stopping, so the caller gets a valid one whose timer never
        // fires.
        id = m_nextTimer++;
        if (m_stopping)
            return id;
        m_timers.emplace(std::make_pair(due, id), std::move(task));
        m_timerDue.emplace(id, due);
    }
    m_wake.notify_one();
    return id;
}

void SerialExecutor::cancel(TimerId id)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_timerDue.find(id);
    if (it == m_timerDue.end())
        return;
    // The timer map is ordered by due time, so m_timerDue supplies the other half of the key.
    m_timers.erase(std::make_pair(it->second, id));
    m_timerDue.erase(it);
}

bool SerialExecutor::isCurrent() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void SerialExecutor::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        const auto now = std::chrono::steady_clock::now();
        Task next;
        // Due timers go ahead of posted tasks, one per turn.
        if (!m_timers.empty() && m_timers.begin()->first.first <= now) {
            auto node = m_timers.extract(m_timers.begin());
            // Forgotten before it runs, so cancelling it from here on does nothing.
            m_timerDue.erase(node.key().second);
            next = std::move(node.mapped());
        } else if (!m_tasks.empty()) {
            next = std::move(m_tasks.front());
            m_tasks.pop_front();
        } else if (!m_timers.empty()) {
            // The wait may end early, for a new task or an earlier timer, so the loop looks at
            // everything again.
            m_wake.wait_until(lock, m_timers.begin()->first.first);
            continue;
        } else {
            m_wake.wait(lock);
            continue;
        }
        lock.unlock();
        next();
        next = nullptr; // release captures outside the lock
        lock.lock();
    }
}

} // namespace sorvik
