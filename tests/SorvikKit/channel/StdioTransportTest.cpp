/*
 * Runs real child processes, mostly short shell scripts, and checks which lines and which ending
 * the transport reports for them. A collector gathers both under a lock, so a test starts the
 * transport, waits for lines or for the end, and only then reads them. A child that would not end
 * by itself is ended through stop() or by breaking the line limit. The line splitter is tested
 * first on its own, and the last tests cover checking the program through an open descriptor
 * before it runs.
 */
#include "SorvikKit/channel/StdioTransport.h"
#include "SorvikKit/channel/LineSplitter.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <thread>

using namespace sorvik;
using namespace std::chrono_literals;

// A line feed ends a line and is not part of it. Text after the last one is kept for the next
// chunk, so b at the end of one chunk and c with a line feed in the next give bc.
TEST(LineSplitter, CutsLinesAcrossChunks)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
        // What finish() hands out: text that never got its line feed, or nothing if the input
        // ended with one.
        std::optional<std::string> rest;
    };
    const std::vector<Case> cases = {
        { "empty line between", { "a\n\nb", "c\n" }, { "a", "", "bc" }, std::nullopt },
        { "carriage return stays", { "x\r\n" }, { "x\r" }, std::nullopt },
        { "line over three chunks", { "ab", "cd", "e\nf" }, { "abcde" }, "f" },
        { "nothing terminated", { "abc" }, {}, "abc" },
        { "only line feeds", { "\n\n" }, { "", "" }, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LineSplitter splitter;
        std::vector<std::string> lines;
        for (const auto &chunk : c.chunks) {
            for (auto &line : splitter.append(chunk))
                lines.push_back(line);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(splitter.finish(), c.rest);
        // The first call emptied the buffer, so a second has nothing to give.
        EXPECT_FALSE(splitter.finish());
    }
}

// The limit does not count the line feed: 8 characters and a line feed pass, while a ninth
// character overflows before any line feed is seen. The overflow is final, so even the complete
// line ok is not delivered afterwards.
TEST(LineSplitter, StopsAtAnOverlongLine)
{
    LineSplitter splitter(8);
    EXPECT_EQ(splitter.append("12345678\n"), std::vector<std::string> { "12345678" });
    EXPECT_TRUE(splitter.append("123456789").empty());
    EXPECT_TRUE(splitter.overflowed());
    EXPECT_TRUE(splitter.append("\nok\n").empty());
    EXPECT_FALSE(splitter.finish());
}

namespace {

// Runs a transport to the end of its stream and collects what it delivered.
struct LineCollector
{
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> lines;
    bool ended = false;
    std::optional<EngineError> error;

    // The handlers keep a pointer to this collector, so it must outlive the transport; the tests
    // declare it first for that reason.
    EngineTransport::Handlers handlers()
    {
        return { [this](std::string line) {
                    std::lock_guard lock(mutex);
                    lines.push_back(std::move(line));
                    cv.notify_all();
                },
                 [this](std::optional<EngineError> e) {
                     std::lock_guard lock(mutex);
                     // Set under the same lock as the error, so a waiter that sees the end also
                     // sees how it came about.
                     ended = true;
                     error = e;
                     cv.notify_all();
                 } };
    }
    // Returns false when the limit passes first. Checking the flag as the condition also covers an
    // end that came before the wait began.
    bool waitEnd(std::chrono::milliseconds limit = 5s)
    {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, limit, [&] { return ended; });
    }
    bool waitLines(std::size_t n, std::chrono::milliseconds limit = 5s)
    {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, limit, [&] { return lines.size() >= n; });
    }
};

// The transport is built directly in the caller's variable, so it need not be movable.
StdioTransport shell(const std::string &script, StdioTransport::Options options = {})
{
    return StdioTransport("/bin/sh", { "-c", script }, std::move(options));
}

} // namespace

// A clean exit gives no error, another status gives that number, and a signal sets the flag. The
// text two has no line feed and is still delivered at the end, while oops goes to standard error
// and is not among the lines.
TEST(StdioTransport, EndsTheStreamWithHowTheProcessEnded)
{
    struct Case
    {
        const char *script;
        std::vector<std::string> lines;
        std::optional<EngineError> error;
    };
    const std::vector<Case> cases = {
        { "echo one; printf 'two'; echo oops >&2", { "one", "two" }, std::nullopt },
        { "echo a; exit 3", { "a" }, EngineError::exited(3, false) },
        { "kill -9 $$", {}, EngineError::exited(9, true) },
        // Output closed long before the exit: the stream still waits for the exit.
        { "exec >&-; sleep 0.2; exit 4", {}, EngineError::exited(4, false) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        LineCollector run;
        auto transport = shell(c.script);
        ASSERT_FALSE(transport.start(run.handlers()));
        ASSERT_TRUE(run.waitEnd());
        EXPECT_EQ(run.lines, c.lines);
        EXPECT_EQ(run.error, c.error);
    }
}

// The child copies its input to its output, so each line sent comes back as a line. Before start()
// and after stop(), send() refuses with notRunning.
TEST(StdioTransport, SendsLinesAndClosesInputOnStop)
{
    LineCollector run;
    StdioTransport transport("/bin/cat", {});
    EXPECT_EQ(transport.send("early"), EngineError::notRunning());
    ASSERT_FALSE(transport.start(run.handlers()));
    // Larger than a pipe's buffer while cat is slow to read: send must not block.
    const std::string big(1 << 20, 'x');
    EXPECT_FALSE(transport.send("{\"a\":1}"));
    EXPECT_FALSE(transport.send(big));
    EXPECT_FALSE(transport.send("last"));
    // Waits for all three echoes, so nothing is left to write when stop() closes the input.
    ASSERT_TRUE(run.waitLines(3));
    transport.stop();
    EXPECT_EQ(transport.send("late"), EngineError::notRunning());
    ASSERT_TRUE(run.waitEnd());
    EXPECT_FALSE(run.error); // cat ended on its own at end of input, no signal
    ASSERT_EQ(run.lines.size(), 3u);
    EXPECT_EQ(run.lines[0], "{\"a\":1}");
    EXPECT_EQ(run.lines[1], big);
    EXPECT_EQ(run.lines[2], "last");
}

// Closing the input does not end sleep, which never reads it, so SIGTERM has to follow once the
// delay is over.
TEST(StdioTransport, TerminatesAnEngineThatOutlivesTheDelay)
{
    LineCollector run;
    StdioTransport::Options options;
    options.terminateDelay = 200ms;
    // With exec, sleep takes the place of the shell, so the signal reaches it directly.
    auto transport = shell("exec sleep 30", options);
    ASSERT_FALSE(transport.start(run.handlers()));
    transport.stop();
    // Half the delay has passed at most, so the child must still be alive; an end here would mean
    // that it was not given its time.
    EXPECT_FALSE(run.waitEnd(100ms));
    ASSERT_TRUE(run.waitEnd());
    EXPECT_EQ(run.error, EngineError::exited(SIGTERM, true));
}

// SIGKILL is the last step because a process cannot ignore it. Without it this child would run out
// its 30 seconds.
TEST(StdioTransport, KillsAnEngineThatIgnoresTheTerminate)
{
    LineCollector run;
    StdioTransport::Options options;
    options.terminateDelay = 200ms;
    // The ignored signal is inherited through exec, so sleep shrugs SIGTERM off.
    auto transport = shell("trap '' TERM; exec sleep 30", options);
    ASSERT_FALSE(transport.start(run.handlers()));
    transport.stop();
    ASSERT_TRUE(run.waitEnd());
    EXPECT_EQ(run.error, EngineError::exited(SIGKILL, true));
}

// The child closes its input but lives on, so the write meets a pipe without a reader. Waiting for
// the echoed line matters: before the close, the write could still succeed into the pipe's buffer.
TEST(StdioTransport, WriteToAnEngineThatHasGoneFails)
{
    LineCollector run;
    auto transport = shell("exec 0<&-; echo closed; exec sleep 30");
    ASSERT_FALSE(transport.start(run.handlers()));
    ASSERT_TRUE(run.waitLines(1)); // its standard input is closed now
    const auto error = transport.send("x");
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, EngineError::fromErrno(EPIPE));
    transport.stop();
    ASSERT_TRUE(run.waitEnd());
}

// With no environment in the options the child sees this process's variables, including the one
// set just before. A given map replaces them all instead of adding to them.
TEST(StdioTransport, EnvironmentIsInheritedOrExactlyTheGivenOne)
{
    ::setenv("SORVIK_TRANSPORT_TEST", "inherited", 1);
    LineCollector inherited;
    StdioTransport plain("/bin/sh", { "-c", "echo \"$SORVIK_TRANSPORT_TEST\"" });
    ASSERT_FALSE(plain.start(inherited.handlers()));
    ASSERT_TRUE(inherited.waitEnd());
    EXPECT_EQ(inherited.lines, std::vector<std::string> { "inherited" });

    LineCollector exact;
    StdioTransport::Options options;
    options.environment = std::map<std::string, std::string> { { "ONLY", "this" } };
    // Run without a shell, because a shell may add variables such as PWD and spoil the exact
    // comparison.
    StdioTransport env("/usr/bin/env", {}, options);
    ASSERT_FALSE(env.start(exact.handlers()));
    ASSERT_TRUE(exact.waitEnd());
    EXPECT_EQ(exact.lines, std::vector<std::string> { "ONLY=this" });
}

// The 5000 characters without a line feed pass the limit of 1024, and the transport ends the
// sleeping child without a call to stop(). The stream reports the protocol error and not the
// signal that ended the child. The earlier line is delivered, no part of the long one is.
TEST(StdioTransport, OverlongLineStopsTheEngineWithAProtocolError)
{
    LineCollector run;
    StdioTransport::Options options;
    options.maxLineBytes = 1024;
    options.terminateDelay = 200ms;
    auto transport = shell("echo fine; head -c 5000 /dev/zero | tr '\\0' x; exec sleep 30", options);
    ASSERT_FALSE(transport.start(run.handlers()));
    ASSERT_TRUE(run.waitEnd());
    EXPECT_EQ(run.lines, std::vector<std::string> { "fine" });
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->kind(), EngineError::Kind::ProtocolError);
}

// Both failures come back from start() itself, and pid() stays at -1 because no child exists.
TEST(StdioTransport, LaunchFailureAndVerificationRefusalStartNothing)
{
    LineCollector run;
    StdioTransport missing("/nonexistent/sorvik", { "serve" });
    const auto error = missing.start(run.handlers());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), EngineError::Kind::LaunchFailed);
    EXPECT_EQ(missing.pid(), -1);

    StdioTransport::Options options;
    options.verify = [](int) {
        return EngineError::launchFailed("damaged");
    };
    StdioTransport refused("/bin/echo", { "hi" }, options);
    EXPECT_EQ(refused.start(run.handlers()), EngineError::launchFailed("damaged"));
    EXPECT_EQ(refused.pid(), -1);
}

TEST(StdioTransport, RunsTheDescriptorItVerified)
{
    // The file is swapped for another program right after the check; what runs is what was checked.
    test::TempDir dir;
    const auto engine = dir / "engine";
    std::filesystem::copy_file("/bin/echo", engine);
    std::filesystem::copy_file("/bin/false", dir / "impostor");

    StdioTransport::Options options;
    // Called during start() with the open descriptor of the program; returning nullopt lets the
    // launch go on.
    options.verify = [&](int fd) -> std::optional<EngineError> {
        struct stat st
        {
        };
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            return EngineError::launchFailed("not a regular file");
        // The rename puts another file at the path, while the descriptor still refers to the copy
        // of echo. Opening the path again would run false, which prints nothing and exits with 1,
        // so both checks at the end would fail.
        std::filesystem::rename(dir / "impostor", engine);
        return std::nullopt;
    };
    LineCollector run;
    StdioTransport transport(engine.string(), { "checked" }, options);
    ASSERT_FALSE(transport.start(run.handlers()));
    ASSERT_TRUE(run.waitEnd());
    EXPECT_EQ(run.lines, std::vector<std::string> { "checked" });
    EXPECT_FALSE(run.error);
}

// Run through the descriptor it was checked on, the engine still goes by its own name in system
// monitors, not by the descriptor's number.
TEST(StdioTransport, EngineRunThroughItsDescriptorKeepsItsName)
{
    StdioTransport::Options options;
    // Accepts every program; setting a check at all is what makes the transport run the engine
    // through a descriptor.
    options.verify = [](int) -> std::optional<EngineError> {
        return std::nullopt;
    };
    LineCollector run;
    StdioTransport transport(test::TestPaths::engine().string(), { "serve" }, options);
    ASSERT_FALSE(transport.start(run.handlers()));
    const auto commFile = "/proc/" + std::to_string(transport.pid()) + "/comm";
    std::string name;
    // The name may not be in place yet when start() returns, so it is read again every 20 ms for
    // up to 20 s. The kernel ends it with a line feed, hence the one in the comparison.
    for (auto waited = 0ms; waited < 20s; waited += 20ms) {
        name = test::readFile(commFile);
        if (name == "sorvik\n")
            break;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(name, "sorvik\n");
    transport.stop();
    EXPECT_TRUE(run.waitEnd(20s));
}
