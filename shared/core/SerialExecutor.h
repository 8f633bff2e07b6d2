#pragma once
// One named thread that runs posted tasks in order and fires timers from a heap: the home of an actor's state.

#include "shared/core/Executor.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace sorvik {

class SerialExecutor final : public Executor
{
public:
    // name is the thread's name as the system shows it (at most 15 bytes are kept).
    explicit SerialExecutor(std::string name);
    // Stops the thread; tasks and timers still queued are dropped.
    ~SerialExecutor() override;

    SerialExecutor(const SerialExecutor &) = delete;
    SerialExecutor &operator=(const SerialExecutor &) = delete;

    void post(Task task) override;
    TimerId postAfter(Duration delay, Task task) override;
    void cancel(TimerId id) override;

    // True when called from this executor's own thread.
    bool isCurrent() const;

private:
    using TimePoint = std::chrono::steady_clock::time_point;

    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    // Ordered by due time, then by id so equal times fire in the order they were set.
    std::map<std::pair<TimePoint, TimerId>, Task> m_timers;
    std::map<TimerId, TimePoint> m_timerDue;
    TimerId m_nextTimer = 1;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace sorvik
