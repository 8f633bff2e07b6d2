#pragma once
// An executor for tests: nothing runs until the test says so, and time moves only when the test advances it.

#include "shared/core/Executor.h"

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace sorvik::test {

class ManualExecutor final : public Executor
{
public:
    void post(Task task) override;
    TimerId postAfter(Duration delay, Task task) override;
    void cancel(TimerId id) override;

    // Runs queued tasks (and tasks they post) until the queue is empty; timers fire only when due.
    // Returns how many tasks ran.
    int runUntilIdle();
    // Moves the virtual clock forward, firing due timers in time order and running what they post.
    void advance(Duration by);

    Duration now() const;
    bool hasPendingTimers() const;
    std::size_t queuedTasks() const;

private:
    bool runOne();

    mutable std::mutex m_mutex;
    std::deque<Task> m_tasks;
    std::map<std::pair<Duration, TimerId>, Task> m_timers;
    std::map<TimerId, Duration> m_timerDue;
    TimerId m_nextTimer = 1;
    Duration m_now { 0 };
};

// Runs the executor until the condition holds, for work that other threads post to it; gives up
// after a generous limit.
template<typename Condition>
bool waitUntil(ManualExecutor &executor, Condition condition,
               std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        executor.runUntilIdle();
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

} // namespace sorvik::test
