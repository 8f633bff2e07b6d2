#include "engine/core/Serve.h"
#include "engine/core/CommandTable.h"
#include "tests/engine/ServeSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace sorvik::engine;
using namespace std::chrono_literals;

using sorvik::test::ServeSession;

TEST(Serve, AnswersEachRequestOnceWithItsIdAndSchemaFive)
{
    ServeSession serve;
    serve.send(R"({"args":["version"],"id":2})"); // either key order
    serve.send(R"({"id":1,"args":["access"]})");
    serve.send(R"({"id":3,"args":["no-such-thing"]})");
    serve.send(R"({"id":4,"args":[]})");

    std::map<std::uint64_t, Json> finals;
    for (int i = 0; i < 4; ++i) {
        auto line = serve.next();
        ASSERT_TRUE(line);
        EXPECT_EQ((*line)["schema_version"], 5);
        for (const char *key : { "command", "status", "exit_code", "errors", "warnings" })
            EXPECT_TRUE(line->contains(key)) << key;
        EXPECT_TRUE(finals.emplace((*line)["id"].get<std::uint64_t>(), *line).second);
    }
    EXPECT_EQ(finals[1]["results"], Json::parse(R"({"status":"granted"})"));
    EXPECT_EQ(finals[2]["results"]["version"], SORVIK_VERSION);
    EXPECT_EQ(finals[3]["status"], "failed");
    EXPECT_EQ(finals[3]["errors"][0]["code"], "unknown_command");
    EXPECT_EQ(finals[4]["status"], "failed");
    EXPECT_EQ(serve.finish(), 0);
}

TEST(Serve, BadRequestLinesAreAnsweredWhenTheyHaveAnId)
{
    ServeSession serve;
    serve.send("not json");
    serve.send(R"({"args":["version"]})");
    serve.send(R"({"id":7,"args":"version"})");
    serve.send(R"({"id":8,"args":["version",3]})");
    serve.send(R"({"id":-1,"args":["version"]})");
    serve.send(R"({"id":9,"args":["version"]})");
    for (const Json &id : { Json(7), Json(8), Json(-1) }) {
        auto line = serve.next();
        ASSERT_TRUE(line);
        EXPECT_EQ((*line)["id"], id);
        EXPECT_EQ((*line)["status"], "failed");
        EXPECT_EQ((*line)["errors"][0]["code"], "bad_request");
    }
    EXPECT_EQ(serve.finalFor(9)["status"], "ok");
    EXPECT_FALSE(serve.next(50ms)); // nothing for the lines without an id
}

TEST(Serve, ProgressLinesCarryTheIdAndPrecedeTheFinalLine)
{
    ServeSession serve;
    serve.send(R"({"id":5,"args":["test-progress","--count","3","--progress"]})");
    serve.send(R"({"id":6,"args":["test-progress","--count","3"]})");
    std::map<int, int> progress;
    std::set<int> finished;
    while (finished.size() < 2) {
        auto line = serve.next();
        ASSERT_TRUE(line);
        const int id = (*line)["id"].get<int>();
        if (line->value("event", "") != "progress") {
            finished.insert(id);
            continue;
        }
        EXPECT_FALSE(finished.count(id)) << "progress after the final line";
        EXPECT_EQ((*line)["phase"], "walking");
        EXPECT_TRUE((*line)["elapsed_ms"].is_number_unsigned());
        ++progress[id];
    }
    EXPECT_EQ(progress, (std::map<int, int> { { 5, 3 } })); // 6 did not ask for progress
}

TEST(Serve, CancelLineEndsTheRequestWithCancelledWhileOthersRun)
{
    ServeSession serve;
    serve.send(R"({"id":1,"args":["test-progress","--count","100000","--interval-ms","1","--progress"]})");
    ASSERT_TRUE(serve.next()); // running
    serve.send(R"({"id":2,"args":["version"]})");
    serve.send(R"({"id":3,"cancel":1})");
    const Json cancelled = serve.finalFor(1);
    EXPECT_EQ(cancelled["status"], "cancelled");
    serve.send(R"({"id":4,"cancel":99})"); // unknown target: nothing
    serve.send(R"({"id":5,"args":["version"]})");
    EXPECT_EQ(serve.finalFor(5)["status"], "ok");
}

// An id names one request until its final line: a second request with the id of one still running is
// refused, so a cancel for that id still reaches the running one (a deletion goes on otherwise).
TEST(Serve, IdOfARunningRequestIsNotTakenOver)
{
    ServeSession serve;
    serve.send(R"({"id":1,"args":["test-long","--count","300","--interval-ms","10","--progress"]})");
    ASSERT_TRUE(serve.next()); // running
    serve.send(R"({"id":1,"args":["version"]})");
    const Json second = serve.finalFor(1);
    EXPECT_EQ(second["status"], "failed");
    EXPECT_EQ(second["errors"].at(0)["code"], "bad_request");
    serve.send(R"({"id":2,"cancel":1})");
    EXPECT_EQ(serve.finalFor(1)["status"], "cancelled");
}

TEST(Serve, SecondLongJobIsBusy)
{
    ServeSession serve;
    serve.send(R"({"id":1,"args":["test-long","--count","100000","--interval-ms","1","--progress"]})");
    ASSERT_TRUE(serve.next());
    serve.send(R"({"id":2,"args":["test-long","--count","1"]})");
    const Json busy = serve.finalFor(2);
    EXPECT_EQ(busy["status"], "failed");
    EXPECT_EQ(busy["errors"][0]["code"], "busy");
    serve.send(R"({"id":3,"args":["test-progress"]})"); // not a long job
    EXPECT_EQ(serve.finalFor(3)["status"], "ok");

    serve.send(R"({"id":4,"cancel":1})");
    EXPECT_EQ(serve.finalFor(1)["status"], "cancelled");
    serve.send(R"({"id":5,"args":["test-long","--count","1"]})");
    EXPECT_EQ(serve.finalFor(5)["status"], "ok");
}

// Requests read while every worker is taken wait in a bounded queue: one past the bound is answered busy
// at once, while the long request still runs and a cancel line still reaches it; those that waited are
// then answered in turn.
TEST(Serve, RequestsPastTheWaitingBoundAreBusyAndCancelLinesStillGetThrough)
{
    ServeSession serve({}, 1);
    serve.send(R"({"id":1,"args":["test-long","--count","30000","--interval-ms","1","--progress"]})");
    ASSERT_TRUE(serve.next()); // running on the only worker
    const std::size_t waiting = ServeOptions().maxWaiting;
    constexpr std::size_t kPast = 10;
    for (std::size_t i = 0; i < waiting + kPast; ++i)
        serve.send(R"({"id":)" + std::to_string(100 + i) + R"(,"args":["version"]})");
    std::set<std::uint64_t> busy, expected;
    for (std::size_t i = waiting; i < waiting + kPast; ++i)
        expected.insert(100 + i);
    while (busy.size() < kPast) {
        const auto line = serve.next();
        ASSERT_TRUE(line);
        if (line->contains("event"))
            continue;
        ASSERT_EQ((*line)["errors"].at(0)["code"], "busy") << line->dump();
        busy.insert((*line)["id"].get<std::uint64_t>());
    }
    EXPECT_EQ(busy, expected);
    serve.send(R"({"id":2,"cancel":1})");
    EXPECT_EQ(serve.finalFor(1)["status"], "cancelled");
    for (std::size_t i = 0; i < waiting; ++i)
        ASSERT_EQ(serve.finalFor(100 + i)["status"], "ok") << i;
}

TEST(Serve, EndOfInputCancelsWhatRunsAndExitsZero)
{
    ServeSession serve;
    serve.send(R"({"id":1,"args":["test-long","--count","100000","--interval-ms","1","--progress"]})");
    ASSERT_TRUE(serve.next());
    EXPECT_EQ(serve.finish(), 0); // run to its end, the request would take 100 s
    EXPECT_EQ(serve.finalFor(1)["status"], "cancelled");
}

TEST(Serve, FaultSwitchesShapeTheAnswers)
{
    ServeSession serve(TestFaults::parse("schema=6@access;delay=100@version;ignore-cancel"));
    serve.send(R"({"id":1,"args":["access"]})");
    EXPECT_EQ(serve.finalFor(1)["schema_version"], 6);
    const auto started = std::chrono::steady_clock::now();
    serve.send(R"({"id":2,"args":["version"]})");
    serve.send(R"({"id":3,"cancel":2})");
    EXPECT_EQ(serve.finalFor(2)["status"], "ok"); // the cancel was ignored
    EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms);
}

TEST(TestFaults, ParsesSwitchesPerCommand)
{
    const auto faults = TestFaults::parse("delay=250@scan;bad-line;crash=9@version;;schema=6@");
    EXPECT_EQ(faults.value("delay", "scan"), "250");
    EXPECT_FALSE(faults.value("delay", "ls"));
    EXPECT_EQ(faults.value("bad-line", "anything"), "");
    EXPECT_EQ(faults.value("crash", "version"), "9");
    EXPECT_EQ(faults.value("schema", "ls"), "6");
    EXPECT_TRUE(TestFaults::parse("").empty());
}

TEST(BasicCommands, AccessAndVersionAnswerUnderResults)
{
    CommandContext ctx;
    const Json access = finalLine(runCommand(ctx, "access"), "access");
    EXPECT_EQ(access["status"], "ok");
    EXPECT_EQ(access["results"], Json::parse(R"({"status":"granted"})"));
    const Json version = finalLine(runCommand(ctx, "version"), "version");
    EXPECT_EQ(version["results"], Json::object({ { "version", SORVIK_VERSION } }));
}

// Short requests already read when the input ends run to their end and are answered by their own
// outcome; a long job still running is cancelled, as nobody is left to see it.
TEST(Serve, RequestsReadBeforeTheEndOfInputAreAnsweredByTheirOwnOutcome)
{
    ServeSession serve;
    serve.send(R"({"id":1,"args":["test-long","--count","100000","--interval-ms","1","--progress"]})");
    ASSERT_TRUE(serve.next()); // the long job runs
    for (int id = 2; id <= 7; ++id)
        serve.send(R"({"id":)" + std::to_string(id) +
                   R"(,"args":["test-progress","--count","5","--interval-ms","10"]})");
    serve.closeInput();
    std::map<int, std::string> outcomes;
    while (outcomes.size() < 7) {
        auto line = serve.next();
        ASSERT_TRUE(line) << "answers so far: " << outcomes.size();
        if (!line->contains("event"))
            outcomes[(*line)["id"].get<int>()] = (*line)["status"];
    }
    EXPECT_EQ(outcomes[1], "cancelled");
    for (int id = 2; id <= 7; ++id)
        EXPECT_EQ(outcomes[id], "ok") << id;
    EXPECT_EQ(serve.finish(), 0);
}

// The engine ends after its input however long a request would run: what still runs once a short
// while has passed is cancelled and answered so.
TEST(Serve, ARequestStillRunningAfterTheEndOfInputIsCancelledAndTheEngineEnds)
{
    ServeSession serve;
    serve.send(R"({"id":1,"args":["test-progress","--count","100000","--interval-ms","1"]})");
    serve.closeInput();
    std::optional<Json> line;
    while ((line = serve.next(30s)) && line->contains("event")) { }
    ASSERT_TRUE(line) << "no answer within 30 s of the end of input";
    EXPECT_EQ((*line)["status"], "cancelled");
    EXPECT_EQ(serve.finish(), 0);
}

// An exception out of one request is that request's failure; the engine goes on serving the others.
TEST(Serve, ARequestThatThrowsFailsAloneAndServingGoesOn)
{
    ServeSession serve;
    serve.send(R"({"id":1,"args":["test-progress","--throw"]})");
    const Json failed = serve.finalFor(1);
    EXPECT_EQ(failed["status"], "failed");
    EXPECT_EQ(failed["errors"].at(0)["code"], "internal_error");
    serve.send(R"({"id":2,"args":["version"]})");
    EXPECT_EQ(serve.finalFor(2)["status"], "ok");
}

// Nesting in a request never reaches the stack: an id that is not a plain value is not echoed, and
// deeply nested values anywhere in the line make it a line without a request.
TEST(Serve, DeeplyNestedRequestLinesAreRefusedWithoutHarm)
{
    ServeSession serve;
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    serve.send(R"({"id":)" + deep + R"(,"args":["version"]})");
    serve.send(R"({"id":1,"args":["version"],"extra":)" + deep + "}");
    serve.send(R"({"id":2,"args":)" + deep + "}");
    serve.send(R"({"id":{"a":1},"args":["version"]})");
    serve.send(R"({"id":3,"args":["version"]})");
    std::map<int, std::string> codes;
    for (int i = 0; i < 3; ++i) {
        auto line = serve.next();
        ASSERT_TRUE(line);
        codes[(*line)["id"].get<int>()] = (*line)["errors"].empty() ? "" : (*line)["errors"][0]["code"];
    }
    EXPECT_EQ(codes, (std::map<int, std::string> { { 1, "bad_request" }, { 2, "bad_request" }, { 3, "" } }));
    EXPECT_FALSE(serve.next(50ms)); // nothing for the lines whose id is not a plain value
}

// A line longer than any request the app sends is not held in memory nor parsed into one: it is
// answered bad_request under the id it starts with, and the engine's memory stays small.
TEST(Serve, AnOverlongRequestLineIsRefusedWithoutGrowingMemory)
{
    ServeSession serve;
    rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    std::string line = R"({"id":1,"args":["version")";
    line.reserve(40u << 20);
    while (line.size() < (40u << 20))
        line += R"(,"")";
    line += "]}";
    serve.send(line);
    line = std::string();
    const Json refused = serve.finalFor(1);
    EXPECT_EQ(refused["errors"].at(0)["code"], "bad_request");
    serve.send(R"({"id":2,"args":["version"]})");
    EXPECT_EQ(serve.finalFor(2)["status"], "ok");
    rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    // The test itself holds the 40 MiB line once; parsing it into strings would take ten times that.
    // AddressSanitizer keeps freed blocks in quarantine for a while, which the peak then counts too.
#if defined(__SANITIZE_ADDRESS__)
    constexpr long kPeakGrowthKiB = 320 * 1024;
#else
    constexpr long kPeakGrowthKiB = 200 * 1024;
#endif
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, kPeakGrowthKiB)
        << "peak grew by " << after.ru_maxrss - before.ru_maxrss << " KiB";
}

// Options are checked before a command runs: an unknown option, or one whose value is missing, is a
// usage error rather than silently ignored (`scan --path` with no folder would scan the whole drive).
TEST(CommandOptions, UnknownOptionsAndMissingValuesAreUsageErrors)
{
    const struct
    {
        std::vector<std::string> args;
        bool accepted;
    } cases[] = {
        { { "scan", "--path" }, false },
        { { "scan", "--path", "--json" }, false },
        { { "ls", "/", "--limit" }, false },
        { { "large", "--biggest" }, false },
        { { "version", "--verbose" }, false },
        { { "access", "--json", "--progress" }, true },
        { { "test-progress", "--count=2" }, true },
        { { "test-progress", "--count", "2", "--", "--anything" }, true },
        { { "test-progress", "--throw=yes" }, false },
    };
    for (const auto &c : cases) {
        CommandContext ctx;
        ctx.args.assign(c.args.begin() + 1, c.args.end());
        ctx.environment = { { "SORVIK_DATA_DIR", "/nonexistent/sorvik-test" } };
        const Answer answer = runCommand(ctx, c.args.front());
        const bool usage = answer.status == "failed" && answer.exitCode == 2 && !answer.errors.empty() &&
            answer.errors[0].code == "invalid_argument";
        EXPECT_EQ(!usage, c.accepted) << c.args[0] << " " << c.args[1] << ": " << finalLine(answer, "").dump();
    }
}

// Every count an argument gives goes through the one checked parser: a value that is not a whole
// number that fits is refused, never thrown out of the command nor read as a huge count.
TEST(CommandOptions, CountsThatAreNotWholeNumbersAreRefused)
{
    for (const std::string text : { "99999999999999999999", "-1", "1e3", "", "0x10", " 3", "3 " }) {
        CommandContext ctx;
        ctx.args = { "--count", text };
        // A count read as huge would run for ever: the cancel ends such a run so the test can say so.
        std::atomic<bool> cancel { false };
        ctx.cancelFlag = &cancel;
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            if (!finished.wait_for(lock, 5s, [&] { return done; }))
                cancel = true;
        });
        const Answer answer = runCommand(ctx, "test-progress");
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        finished.notify_all();
        watchdog.join();
        ASSERT_FALSE(answer.errors.empty()) << "\"" << text << "\" answered " << answer.status;
        EXPECT_EQ(answer.errors[0].code, "invalid_argument") << text;
    }
    EXPECT_EQ(CommandContext::parseCount("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(CommandContext::parseCount("007"), 7u);
    EXPECT_FALSE(CommandContext::parseCount("18446744073709551616"));
}
