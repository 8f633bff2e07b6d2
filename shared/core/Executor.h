#pragma once
// Where work runs: the main thread's event loop, one serial thread (an actor), or a test's manual queue.
// Stores and the engine client receive the executors they use instead of picking threads themselves.

#include <chrono>
#include <cstdint>
#include <functional>

namespace sorvik {

class Executor
{
public:
    using Task = std::function<void()>;
    using TimerId = std::uint64_t;
    using Duration = std::chrono::milliseconds;

    virtual ~Executor() = default;

    // Runs task later, after everything posted before it.
    virtual void post(Task task) = 0;
    // Runs task once delay has passed; the id cancels it. Ids are never 0.
    virtual TimerId postAfter(Duration delay, Task task) = 0;
    // Drops a timer that has not fired yet; unknown or fired ids are ignored.
    virtual void cancel(TimerId id) = 0;
};

} // namespace sorvik
