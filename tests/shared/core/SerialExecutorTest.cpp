/*
 * Checks that posted tasks run one after another on the executor's own thread, and that timers run
 * in due order, not before their delay, and not at all once cancelled. Each test uses a promise,
 * set by a task on the executor, to wait until the work it is about to inspect has finished.
 */
#include "shared/core/SerialExecutor.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <vector>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

// Blocks until every task posted so far has run.
void drain(SerialExecutor &executor)
{
    std::promise<void> done;
    executor.post([&] { done.set_value(); });
    ASSERT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
}

} // namespace

TEST(SerialExecutor, RunsTasksInPostingOrderOnItsOwnThread)
{
    SerialExecutor executor("test-serial");
    // Neither variable needs a lock: the tasks run one at a time, and the promise inside drain()
    // orders their writes before the reads below.
    std::vector<int> order;
    bool allOnExecutor = true;
    for (int i = 0; i < 200; ++i)
        executor.post([&, i] {
            order.push_back(i);
            allOnExecutor = allOnExecutor && executor.isCurrent();
        });
    drain(executor);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_TRUE(allOnExecutor);
    EXPECT_FALSE(executor.isCurrent());
}

TEST(SerialExecutor, TimersFireInDueOrderAndCancelledOnesNever)
{
    SerialExecutor executor("test-timers");
    std::mutex mutex;
    std::vector<std::string> fired;
    auto record = [&](std::string name) {
        return [&, name] {
            std::lock_guard lock(mutex);
            fired.push_back(name);
        };
    };
    std::promise<void> last;
    executor.postAfter(60ms, record("late"));
    const auto cancelled = executor.postAfter(20ms, record("cancelled"));
    executor.postAfter(10ms, record("early"));
    // Due after all the others, so once it has run, the cancelled 20 ms timer would already have
    // left its name in the list.
    executor.postAfter(100ms, [&] { last.set_value(); });
    executor.cancel(cancelled);
    executor.cancel(9999); // unknown ids are ignored

    ASSERT_EQ(last.get_future().wait_for(5s), std::future_status::ready);
    std::lock_guard lock(mutex);
    EXPECT_EQ(fired, (std::vector<std::string> { "early", "late" }));
}

TEST(SerialExecutor, TimerDoesNotFireEarly)
{
    SerialExecutor executor("test-delay");
    const auto start = std::chrono::steady_clock::now();
    std::promise<std::chrono::steady_clock::time_point> firedAt;
    // The time is taken inside the task, so a slow wake-up of the waiting thread cannot hide a
    // timer that ran too soon.
    executor.postAfter(50ms, [&] { firedAt.set_value(std::chrono::steady_clock::now()); });
    auto future = firedAt.get_future();
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
    EXPECT_GE(future.get() - start, 50ms);
}
