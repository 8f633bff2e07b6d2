/*
 * Checks that the executor runs work on the Qt main thread, and which time limit each engine
 * command gets. The executor tests create their own application, post closures from the main
 * thread and from a short-lived one, and process events by hand to see what ran and in which
 * order. The last test needs no events and compares a table of argument lists with the expected
 * limits.
 */
#include "platform/QtExecutor.h"
#include "SorvikKit/channel/EngineCommands.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace sorvik;
using namespace std::chrono_literals;

TEST(QtExecutor, RunsPostsAndTimersOnTheMainThread)
{
    // QCoreApplication keeps references to argc and argv, so these are declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "test";
    char *argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    QtExecutor executor;

    std::vector<std::string> order;
    bool allOnMain = true;
    auto record = [&](std::string what) {
        // The label is copied because the returned closure runs after record has returned.
        return [&, what] {
            order.push_back(what);
            allOnMain = allOnMain && QThread::currentThread() == app.thread();
        };
    };
    // Joined at once, so this post is queued before anything from the main thread. The timer is
    // asked for on a thread without an event loop and still has to fire on the main one.
    std::thread([&] {
        executor.post(record("post from thread"));
        executor.postAfter(30ms, record("timer 30"));
    }).join();
    executor.postAfter(10ms, record("timer 10"));
    const auto cancelled = executor.postAfter(20ms, record("cancelled"));
    executor.cancel(cancelled);

    QElapsedTimer elapsed;
    elapsed.start();
    while (order.size() < 3 && elapsed.elapsed() < 10'000)
        app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    // One more pass, so that a closure still due would show up as an extra entry.
    app.processEvents();
    EXPECT_EQ(order, (std::vector<std::string> { "post from thread", "timer 10", "timer 30" }));
    EXPECT_TRUE(allOnMain);
}

// What was posted and had not run when the executor went stays undone: it may name anything that went
// with the executor.
TEST(QtExecutor, DropsWhatIsStillQueuedWhenItGoes)
{
    int argc = 1;
    char name[] = "test";
    char *argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    auto executor = std::make_unique<QtExecutor>();
    std::vector<std::string> ran;
    // Runs while the executor is alive, which shows that posting works and that the later closures
    // are missing only because it went.
    executor->post([&] { ran.push_back("before"); });
    app.processEvents();
    std::thread([&] { executor->post([&] { ran.push_back("from a thread"); }); }).join();
    executor->post([&] { ran.push_back("from the main thread"); });
    executor->postAfter(0ms, [&] { ran.push_back("timer"); });
    // Three closures are pending here: one from a thread, one from the main thread and a timer
    // already due. The list outlives the executor, so any that still ran would be seen in it.
    executor.reset();
    app.processEvents();
    app.processEvents();
    EXPECT_EQ(ran, std::vector<std::string> { "before" });
}

TEST(EngineCommands, TimeOutsFollowTheCommand)
{
    using D = EngineCommands::Duration;
    // No value means no limit. The flag matters as well as the command: optimize has a limit with
    // --check and none when it does the work.
    const std::vector<std::pair<std::vector<std::string>, std::optional<D>>> cases = {
        { { "scan", "--progress", "--scope", "drive" }, std::nullopt },
        { { "exclude", "/a" }, std::nullopt },
        { { "optimize", "--check" }, D(30'000) },
        { { "optimize", "dns", "--progress" }, std::nullopt },
        { { "update", "--check" }, D(60'000) },
        { { "ls", "/", "--limit", "200" }, D(10'000) },
        { { "access" }, D(10'000) },
    };
    for (const auto &[args, timeout] : cases)
        EXPECT_EQ(EngineCommands::timeoutFor(args), timeout) << args.front();
}
