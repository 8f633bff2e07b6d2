#pragma once
// An executor for tests: nothing runs until the test says so, and time moves only when the test advances it.

#include "shared/core/Executor.h"

#include <chrono>
#include <deque>
#include <map>
#include <mutex>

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
    Duration m_now{0};
};

} // namespace sorvik::test
