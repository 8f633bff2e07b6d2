#include "platform/QuitOnSignal.h"

#include "tests/support/QtApplication.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <thread>
#include <unistd.h>

using namespace sorvik;

namespace {

// The main thread never returns to its event loop: a layout of an enormous file, say.
[[noreturn]] void busyAfterAskingToStop()
{
    test::ensureQtApplication<QCoreApplication>();
    platform::QuitOnSignal quitOnSignal;
    // A program still running a minute on has ignored the request.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        ::_exit(99);
    }).detach();
    ::kill(::getpid(), SIGTERM);
    volatile std::uint64_t spin = 0;
    for (;;)
        spin = spin + 1;
}

} // namespace

TEST(QuitOnSignal, EndsABusyProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(busyAfterAskingToStop(), ::testing::KilledBySignal(SIGTERM), "");
}
