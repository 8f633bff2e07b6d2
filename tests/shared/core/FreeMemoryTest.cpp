#include "shared/core/FreeMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace sorvik;

// Connections ending together each give memory back from their own thread while a server may be starting,
// possibly as the process's first use of the allocator's settings (every test runs in a process of its own).
TEST(FreeMemory, ManyThreadsGiveBackAtOnce)
{
    constexpr int kThreads = 8;
    std::atomic<int> ready { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < kThreads)
                std::this_thread::yield();
            if (i % 2)
                giveBackFreeMemory();
            else
                mapBlocksApartFrom(128 * 1024);
        });
    for (auto &thread : threads)
        thread.join();
}
