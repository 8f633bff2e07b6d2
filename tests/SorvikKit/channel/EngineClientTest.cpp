/*
 * Drives a real EngineClient against fake engines held in memory, with an executor that moves only
 * when a test runs it or advances its time. Each launch goes through a factory that records the
 * engine, so a test can read the lines sent to it and write lines back. The client matches such a
 * line to a waiting request by its id and posts the outcome to the caller's executor. That is why
 * a test must run the executor after each step before it looks at results. The later decode tests
 * add a typed payload to the same path.
 */
#include "SorvikKit/channel/EngineClient.h"
#include "SorvikKit/records/PathValue.h"
#include "tests/SorvikKit/FakeTransport.h"
#include "tests/support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <thread>

using namespace sorvik;
using namespace std::chrono_literals;
using test::FakeEngine;

namespace {

// Counts calls apart from the result, because a second delivery would replace the result unnoticed
// but still raise the count.
struct Outcome
{
    int calls = 0;
    std::optional<EngineResult<Envelope>> result;

    bool done() const { return calls > 0; }
    // Valid only after a successful delivery, since reading through an empty optional is
    // undefined.
    const Envelope &envelope() const { return result->value(); }
    const EngineError &error() const { return result->error(); }
};

class EngineClientTest : public ::testing::Test
{
protected:
    EngineClientTest()
        : client([this] { return makeTransport(); }, executor)
    {
        // Records every reported stop: an asked-for stop arrives as nullopt, an unexpected end as
        // its error.
        client.setStopHandler(executor, [this](std::optional<EngineError> e) { stops.push_back(e); });
    }

    // Keeps a shared handle to each engine, so a test can still write to or end one that the
    // client has already replaced.
    std::unique_ptr<EngineTransport> makeTransport()
    {
        auto engine = std::make_shared<FakeEngine>();
        launches.push_back(engine);
        // Taken and cleared at once, so a prepared failure hits one launch and the next attempt
        // succeeds.
        auto error = nextStartError;
        nextStartError.reset();
        return std::make_unique<test::FakeTransport>(engine, error);
    }

    // The outcome is captured by reference and must outlive the request. The executor is drained
    // before returning, so by then the line has been written or the request has failed.
    RequestHandle send(Outcome &outcome, std::vector<std::string> args,
                       std::optional<EngineClient::Duration> timeout = std::nullopt,
                       EngineClient::ProgressHandler progress = {})
    {
        auto handle = client.request(std::move(args), timeout, std::move(progress), executor,
                                     [&outcome](EngineResult<Envelope> r) {
                                         ++outcome.calls;
                                         outcome.result.emplace(std::move(r));
                                     });
        executor.runUntilIdle();
        return handle;
    }

    // The newest launch. It needs at least one, because back() on an empty vector is undefined.
    FakeEngine &engine() { return *launches.back(); }
    void engineWrites(const std::string &line)
    {
        engine().write(line);
        executor.runUntilIdle();
    }

    // The client is declared last, so the members its factory and stop handler use are built
    // before it and outlive it.
    test::ManualExecutor executor;
    std::vector<std::shared_ptr<FakeEngine>> launches;
    std::optional<EngineError> nextStartError;
    // An entry holding nullopt is a stop without an error; an empty vector means that no stop was
    // reported at all.
    std::vector<std::optional<EngineError>> stops;
    EngineClient client;
};

} // namespace

// The first request is what launches the engine. Sending its line does not finish it; that takes a
// line with the same id and a status.
TEST_F(EngineClientTest, FirstRequestStartsTheEngineWithIdOne)
{
    Outcome outcome;
    send(outcome, { "version" });
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(engine().sent, std::vector<std::string> { R"({"id":1,"args":["version"]})" });
    EXPECT_FALSE(outcome.done());

    engineWrites(
        R"({"id":1,"schema_version":5,"command":"version","status":"ok","exit_code":0,"results":{"version":"1"}})");
    ASSERT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.result->ok());
    EXPECT_EQ(outcome.envelope().status, EnvelopeStatus::Ok);
    EXPECT_EQ(outcome.envelope().command, "version");
    EXPECT_EQ(launches.size(), 1u);
}

// A progress line goes to the callback of the request with its id and leaves that request open,
// while a line with a status closes it.
TEST_F(EngineClientTest, ProgressReachesItsCallbackBeforeTheFinalLine)
{
    std::vector<std::string> events;
    Outcome scan, quiet;
    send(scan, { "scan", "--progress" }, std::nullopt,
         [&](const ProgressEvent &p) { events.push_back("progress " + std::to_string(*p.filesSeen)); });
    send(quiet, { "ls" }); // id 2, no callback

    // Starts with a comma and ends at a colon, so an id in front and a number behind complete it:
    // id 1 and 7 give a whole line with files_seen 7.
    const std::string progress = R"(,"event":"progress","phase":"walking","elapsed_ms":1,"files_seen":)";
    engineWrites(R"({"id":1)" + progress + "7}");
    engineWrites(R"({"id":2)" + progress + "8}"); // no callback: dropped
    engineWrites(R"({"id":99)" + progress + "9}"); // not pending: dropped
    // Both lines are written before the executor runs again, so progress 10 must still reach its
    // callback although the request finishes in the same run.
    engine().write(R"({"id":1)" + progress + "10}");
    engine().write(R"({"id":1,"status":"ok"})");
    executor.runUntilIdle();
    if (scan.done())
        events.push_back("final");

    EXPECT_EQ(events, (std::vector<std::string> { "progress 7", "progress 10", "final" }));
    EXPECT_FALSE(quiet.done());
}

// The limit is measured in the executor's own time: at 4999 ms the request is open, one
// millisecond later it fails. Its id is then no longer pending, so the late answer is dropped and
// the other request goes on.
TEST_F(EngineClientTest, TimedOutRequestIgnoresTheLateAnswer)
{
    Outcome timed, other;
    // The argument list is empty, and the error expected below still names scan as the command.
    send(timed, {}, 5s);
    send(other, { "ls" });
    executor.advance(4999ms);
    EXPECT_FALSE(timed.done());
    executor.advance(1ms);
    ASSERT_EQ(timed.calls, 1);
    EXPECT_EQ(timed.error(), EngineError::timedOut("scan"));
    EXPECT_EQ(engine().sent.size(), 2u); // no cancel line

    engineWrites(R"({"id":1,"status":"ok"})");
    EXPECT_EQ(timed.calls, 1);
    EXPECT_FALSE(other.done());
    engineWrites(R"({"id":2,"status":"ok"})");
    EXPECT_EQ(other.calls, 1);
}

// A cancel is a line of its own that takes the next id and names the request it is aimed at. It
// does not finish the request, which waits for the engine's last line and then gets a normal
// envelope with status Cancelled, not an error.
TEST_F(EngineClientTest, CancelWritesAFreshIdAndEndsWithTheEnginesCancelled)
{
    Outcome scan, next;
    auto handle = send(scan, { "scan", "--progress" });
    handle.cancel();
    // A repeated cancel must write nothing, so the list below holds one cancel line.
    handle.cancel();
    executor.runUntilIdle();
    EXPECT_EQ(engine().sent,
              (std::vector<std::string> { R"({"id":1,"args":["scan","--progress"]})", R"({"id":2,"cancel":1})" }));
    EXPECT_FALSE(scan.done());

    engineWrites(R"({"id":1,"status":"cancelled","exit_code":130})");
    ASSERT_EQ(scan.calls, 1);
    EXPECT_EQ(scan.envelope().status, EnvelopeStatus::Cancelled);

    // The cancel line used up id 2, so this request gets 3.
    send(next, { "ls" });
    EXPECT_EQ(engine().sent.back(), R"({"id":3,"args":["ls"]})");
    // A grace timer of the finished request must not fire into anything.
    executor.advance(EngineClient::kCancelGrace);
    EXPECT_EQ(scan.calls, 1);
}

TEST_F(EngineClientTest, CancelBeforeTheRequestRunsFollowsItsLine)
{
    Outcome outcome;
    // Calls the client directly, because send() would run the executor and write the request
    // before cancel() is reached. The request line must still go first, so that the engine has
    // seen id 1 when the cancel names it.
    auto handle = client.request({ "duplicates" }, std::nullopt, {}, executor, [&](EngineResult<Envelope> r) {
        ++outcome.calls;
        outcome.result.emplace(std::move(r));
    });
    handle.cancel();
    executor.runUntilIdle();
    EXPECT_EQ(engine().sent,
              (std::vector<std::string> { R"({"id":1,"args":["duplicates"]})", R"({"id":2,"cancel":1})" }));
}

// Each thread cancels through its own copy of the handle. The copies act on one request, so eight
// calls add a single line to the request's own, two in all.
TEST_F(EngineClientTest, CancelFromManyThreadsWritesOneCancelLine)
{
    Outcome outcome;
    auto handle = send(outcome, { "scan" });
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([handle] { handle.cancel(); });
    // Joining first makes sure every cancel has been made before the lines are counted.
    for (auto &t : threads)
        t.join();
    executor.runUntilIdle();
    EXPECT_EQ(engine().sent.size(), 2u);
}

// The grace bounds how long a cancelled request waits for an engine that says nothing. One
// millisecond short of it the request is open, at the full time it fails, and an answer after that
// is dropped.
TEST_F(EngineClientTest, CancelledRequestTheEngineIgnoresFailsAfterTheGrace)
{
    Outcome outcome;
    auto handle = send(outcome, { "scan", "--progress" });
    handle.cancel();
    executor.runUntilIdle();
    executor.advance(EngineClient::kCancelGrace - 1ms);
    EXPECT_FALSE(outcome.done());
    executor.advance(1ms);
    ASSERT_EQ(outcome.calls, 1);
    // The arguments were scan and --progress; the error names just the first.
    EXPECT_EQ(outcome.error(), EngineError::cancelIgnored("scan"));
    engineWrites(R"({"id":1,"status":"ok"})");
    EXPECT_EQ(outcome.calls, 1);
}

// The schema version is judged line by line. Version 6 fails the request it answers, and the
// stream stays usable for the version 5 answer that follows.
TEST_F(EngineClientTest, SchemaSixFailsOnlyItsOwnRequest)
{
    Outcome first, second;
    send(first, { "report" });
    send(second, { "breakdown" });
    engineWrites(R"({"id":1,"schema_version":6,"status":"ok"})");
    engineWrites(R"({"id":2,"schema_version":5,"status":"ok"})");
    EXPECT_EQ(first.error(), EngineError::unsupportedSchema(6));
    EXPECT_TRUE(second.result->ok());
}

// Text that cannot be tied to a request is skipped and fails nobody. A broken final line with a
// known id fails that request, which would otherwise go on waiting.
TEST_F(EngineClientTest, UnreadableFinalLineFailsItsRequestButNotOthers)
{
    Outcome broken, other;
    send(broken, { "scan", "--progress" });
    send(other, { "ls" });
    engineWrites("not json at all");
    engineWrites("");
    engineWrites(R"({"id":1,"event":"progress","errors":3})"); // a bad progress line ends nothing
    EXPECT_FALSE(broken.done());
    // The error entry has a code but no message, unlike the one that reads well in the decode
    // cases below.
    engineWrites(R"({"id":1,"status":"ok","errors":[{"code":"x"}]})");
    ASSERT_EQ(broken.calls, 1);
    EXPECT_EQ(broken.error().kind(), EngineError::Kind::ProtocolError);
    EXPECT_FALSE(other.done());
}

// An end nobody asked for fails all waiting requests with the same error and reports one stop. The
// client then stays halted: a new request gets notRunning and launches nothing until start() is
// called.
TEST_F(EngineClientTest, EngineExitFailsEveryWaitingRequestAndHalts)
{
    Outcome a, b, c, d;
    send(a, { "scan" });
    send(b, { "ls" });
    engine().end();
    executor.runUntilIdle();
    EXPECT_EQ(a.error(), EngineError::exited(0, false));
    EXPECT_EQ(b.error(), EngineError::exited(0, false));
    EXPECT_EQ(stops, (std::vector<std::optional<EngineError>> { EngineError::exited(0, false) }));

    send(c, { "ls" });
    EXPECT_EQ(c.error(), EngineError::notRunning());
    EXPECT_EQ(launches.size(), 1u);

    // The outer optional tells whether the callback ran, the inner one carries its error, so a set
    // outer with an empty inner means a good start.
    std::optional<std::optional<EngineError>> started;
    client.start(executor, [&](std::optional<EngineError> e) { started = e; });
    executor.runUntilIdle();
    ASSERT_TRUE(started);
    EXPECT_FALSE(*started);
    send(d, { "ls" });
    ASSERT_EQ(launches.size(), 2u);
    // Ids run on across launches: a and b took 1 and 2, the refused c took none, so d gets 3.
    EXPECT_EQ(engine().sent, std::vector<std::string> { R"({"id":3,"args":["ls"]})" });
}

TEST_F(EngineClientTest, ExitBySignalReachesWaitersAndStops)
{
    Outcome a;
    send(a, { "scan" });
    // The flag marks 9 as a signal number, not an exit status.
    engine().end(EngineError::exited(9, true));
    executor.runUntilIdle();
    EXPECT_EQ(a.error(), EngineError::exited(9, true));
    EXPECT_EQ(stops, (std::vector<std::optional<EngineError>> { EngineError::exited(9, true) }));
}

// Unlike an unexpected exit, stop() does not halt the client: waiters get notRunning, the handler
// gets nullopt, and the next request launches an engine without a call to start().
TEST_F(EngineClientTest, StopFailsWaitersWithNotRunningAndNextRequestLaunchesAgain)
{
    client.stop();
    executor.runUntilIdle();
    EXPECT_TRUE(stops.empty()); // never started: nothing to report

    Outcome a, b;
    send(a, { "scan" });
    client.stop();
    executor.runUntilIdle();
    EXPECT_EQ(a.error(), EngineError::notRunning());
    EXPECT_EQ(launches[0]->stops, 1);
    EXPECT_EQ(stops, (std::vector<std::optional<EngineError>> { std::nullopt }));

    send(b, { "ls" });
    EXPECT_EQ(launches.size(), 2u);
    EXPECT_EQ(engine().sent, std::vector<std::string> { R"({"id":2,"args":["ls"]})" });
}

// A replaced engine may still deliver lines and its end. The stale line carries id 1, the same as
// the live request, so matching by id alone would finish that request with the wrong answer.
TEST_F(EngineClientTest, EndOfAnOldStreamAfterRestartChangesNothing)
{
    client.start(executor, {});
    executor.runUntilIdle();
    client.restart(executor, {});
    executor.runUntilIdle();
    ASSERT_EQ(launches.size(), 2u);

    Outcome outcome;
    send(outcome, { "ls" });
    launches[0]->write(R"({"id":1,"status":"failed"})"); // a stale line
    launches[0]->end(EngineError::exited(1, false));
    executor.runUntilIdle();
    EXPECT_FALSE(outcome.done());
    // The one entry comes from the restart itself; the old engine's exit adds none.
    EXPECT_EQ(stops, (std::vector<std::optional<EngineError>> { std::nullopt }));

    engineWrites(R"({"id":1,"status":"ok"})");
    EXPECT_EQ(outcome.envelope().status, EnvelopeStatus::Ok);
}

// A failed launch is not a stop: the request gets the launch error, the stop handler stays silent
// and the client is not halted, so the next request simply tries again.
TEST_F(EngineClientTest, LaunchFailureLeavesTheClientReadyToTryAgain)
{
    nextStartError = EngineError::launchFailed("No such file or directory");
    Outcome a, b;
    send(a, { "ls" });
    EXPECT_EQ(a.error(), EngineError::launchFailed("No such file or directory"));
    send(b, { "ls" });
    EXPECT_EQ(launches.size(), 2u);
    EXPECT_FALSE(b.done());
    EXPECT_TRUE(stops.empty());
}

// One failed write does not count as the end of the engine, so the request sent earlier keeps
// waiting for its answer.
TEST_F(EngineClientTest, WriteFailureFailsOnlyThatRequest)
{
    Outcome a, b;
    send(a, { "scan" });
    engine().sendError = EngineError::fromErrno(EPIPE);
    send(b, { "ls" });
    EXPECT_EQ(b.error(), EngineError::fromErrno(EPIPE));
    EXPECT_FALSE(a.done());
}

namespace {

// A record that notes each time it is decoded, to show where and how often that happens.
struct DecodeProbe
{
    std::string display;
    int decodesBefore = 0;
};

int g_probeDecodes = 0;

// Counts only after display has been read, so a payload without it leaves the counter alone. The
// value kept is the count before this decode, 0 for the first.
void fromJson(const json::Json &value, DecodeProbe &out)
{
    out.display = json::required<std::string>(value, "display");
    out.decodesBefore = g_probeDecodes++;
}

} // namespace

// Two executors keep the client's side and the caller's side apart, which shows on which one the
// decoding happens. A payload that does not decode does not fail the request: the envelope still
// arrives and the error sits in the payload.
TEST(EngineClientDecodeTest, AnswerIsDecodedOnceOnTheClientsSideAndReachesTheCallerInOneStep)
{
    struct Case
    {
        const char *line;
        // Whether the payload is read from the results member or from the top level of the line.
        Payload where;
        EnvelopeStatus status;
        std::optional<std::string> display; // none: the payload does not decode
    };
    // The third case has display at the top level but looks for it in results, so only its payload
    // fails. The fourth is a readable answer that reports a failure and has no results.
    const Case cases[] = {
        { R"({"id":1,"status":"ok","results":{"display":"/srv"}})", Payload::results, EnvelopeStatus::Ok, "/srv" },
        { R"({"id":1,"status":"ok","display":"/srv"})", Payload::line, EnvelopeStatus::Ok, "/srv" },
        { R"({"id":1,"status":"ok","display":"/srv"})", Payload::results, EnvelopeStatus::Ok, std::nullopt },
        { R"({"id":1,"status":"failed","errors":[{"code":"x","message":"no"}]})", Payload::results,
          EnvelopeStatus::Failed, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        test::ManualExecutor clientSide, main;
        auto engine = std::make_shared<FakeEngine>();
        EngineClient client([engine] { return std::make_unique<test::FakeTransport>(engine, std::nullopt); },
                            clientSide);
        std::optional<EngineResult<Answer<DecodeProbe>>> delivered;
        auto done = [&](EngineResult<Answer<DecodeProbe>> r) {
            delivered.emplace(std::move(r));
        };
        if (c.where == Payload::results)
            client.request<DecodeProbe>({ "ls" }, std::nullopt, {}, main, done);
        else
            client.request<DecodeProbe, Payload::line>({ "ls" }, std::nullopt, {}, main, done);
        // Sends the request, so that id 1 is pending when the answer is written.
        clientSide.runUntilIdle();

        g_probeDecodes = 0;
        engine->write(c.line);
        clientSide.runUntilIdle();
        EXPECT_FALSE(delivered);
        EXPECT_EQ(g_probeDecodes, c.display ? 1 : 0);

        // One task on the caller's side delivers the value; nothing goes back to the client to decode.
        EXPECT_EQ(main.runUntilIdle(), 1);
        EXPECT_EQ(clientSide.queuedTasks(), 0u);
        ASSERT_TRUE(delivered && delivered->ok());
        const Answer<DecodeProbe> &answer = delivered->value();
        EXPECT_EQ(answer.envelope.status, c.status);
        if (c.display) {
            ASSERT_TRUE(answer.payload.ok());
            EXPECT_EQ(answer.payload.value().display, *c.display);
            EXPECT_EQ(answer.payload.value().decodesBefore, 0);
        } else {
            ASSERT_FALSE(answer.payload.ok());
            EXPECT_EQ(answer.payload.error().kind(), EngineError::Kind::DecodeFailed);
        }
    }
}

// Without an answer line there is nothing to decode, so the exit appears as the error of the whole
// result and not inside an Answer.
TEST_F(EngineClientTest, DecodingRequestFailsLikeAnyOtherWhenTheEngineStops)
{
    std::optional<EngineResult<Answer<PathValue>>> delivered;
    client.request<PathValue>({ "ls" }, std::nullopt, {}, executor,
                              [&](EngineResult<Answer<PathValue>> r) { delivered.emplace(std::move(r)); });
    executor.runUntilIdle();
    engine().end(EngineError::exited(3, false));
    executor.runUntilIdle();
    ASSERT_TRUE(delivered);
    ASSERT_FALSE(delivered->ok());
    EXPECT_EQ(delivered->error(), EngineError::exited(3, false));
}
