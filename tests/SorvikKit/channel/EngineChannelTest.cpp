// The client and the transport against the real engine program.
#include "SorvikKit/channel/EngineClient.h"
#include "SorvikKit/channel/Results.h"
#include "SorvikKit/channel/StdioTransport.h"
#include "SorvikKit/records/JSONValue.h"
#include "shared/core/SerialExecutor.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

// Starts the real engine through a client and turns its callbacks into futures. Answers, progress
// and stops arrive on the replies executor while the test thread waits, so the list of stops is
// shared between threads and guarded by the mutex. A test calls makeClient first, with the faults
// it wants, and then sends.
class EngineChannelTest : public ::testing::Test
{
protected:
    // faults: the engine's test switches for this client's launches.
    void makeClient(const std::string &faults = {})
    {
        // The client calls this for each launch, also after a restart or a stop, so the faults are
        // captured by value and apply to every engine it starts.
        client = std::make_unique<EngineClient>([faults] {
            StdioTransport::Options options;
            if (!faults.empty()) {
                std::map<std::string, std::string> env { { "SORVIK_TEST_FAULTS", faults } };
                // The map holds nothing of the test's own environment, so HOME is copied by hand.
                // The check is needed because a std::string cannot be made from a null pointer.
                if (const char *home = std::getenv("HOME"))
                    env["HOME"] = home;
                options.environment = env;
            }
            return std::make_unique<StdioTransport>(test::TestPaths::engine().string(),
                                                    std::vector<std::string> { "serve" }, options);
        });
        client->setStopHandler(replies, [this](std::optional<EngineError> e) {
            std::lock_guard lock(mutex);
            stops.push_back(e);
            stopped.notify_all();
        });
    }

    std::future<EngineResult<Envelope>> send(std::vector<std::string> args,
                                             std::optional<EngineClient::Duration> timeout = 10s,
                                             EngineClient::ProgressHandler progress = {},
                                             RequestHandle *handle = nullptr)
    {
        // Shared because the callback outlives this call, and a promise cannot be copied along
        // with the callback that holds it. Passing nullopt as the timeout leaves the request
        // without a time limit.
        auto promise = std::make_shared<std::promise<EngineResult<Envelope>>>();
        auto future = promise->get_future();
        auto h = client->request(std::move(args), timeout, std::move(progress), replies,
                                 [promise](EngineResult<Envelope> r) { promise->set_value(std::move(r)); });
        if (handle)
            *handle = h;
        return future;
    }

    static EngineResult<Envelope> wait(std::future<EngineResult<Envelope>> future)
    {
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_EQ(future.wait_for(10s), std::future_status::ready);
        return future.get();
    }

    static JSONValue results(const Envelope &envelope)
    {
        return json::decodeText<Results<JSONValue>>(envelope.raw).results;
    }

    // The stops reported so far, once at least `atLeast` have arrived (or a few seconds have passed).
    std::vector<std::optional<EngineError>> stopsSoFar(std::size_t atLeast = 0)
    {
        // The executor is serial, so once this marker has run, whatever was posted before it has
        // run too. Calling this from the replies executor itself would wait forever.
        std::promise<void> drained;
        replies.post([&] { drained.set_value(); });
        drained.get_future().wait();
        std::unique_lock lock(mutex);
        // The condition is checked before waiting, so a stop that was already reported is not
        // missed, and with atLeast 0 there is no wait at all.
        stopped.wait_for(lock, 5s, [&] { return stops.size() >= atLeast; });
        return stops;
    }

    // The client is declared last and so destroyed first, while the executor, the mutex and the
    // list its stop handler uses still exist.
    SerialExecutor replies { "test-replies" };
    std::mutex mutex;
    std::condition_variable stopped;
    std::vector<std::optional<EngineError>> stops;
    std::unique_ptr<EngineClient> client;
};

} // namespace

TEST_F(EngineChannelTest, RequestsAreAnswered)
{
    makeClient();
    // All three are sent before the first wait, so the engine has several requests open and each
    // answer must find its own.
    auto version = send({ "version" });
    auto access = send({ "access" });
    auto unknown = send({ "no-such-command" });

    const auto v = wait(std::move(version));
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(v.value().status, EnvelopeStatus::Ok);
    EXPECT_TRUE(results(v.value()).objectValue()->at("version").stringValue());

    const auto a = wait(std::move(access));
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(results(a.value()), JSONValue::object({ { "status", JSONValue::string("granted") } }));

    const auto u = wait(std::move(unknown));
    // A refused command is still an answer: the result is ok and the failure stands in the
    // envelope. An EngineError is kept for requests that got no usable answer.
    ASSERT_TRUE(u.ok());
    EXPECT_EQ(u.value().status, EnvelopeStatus::Failed);
    ASSERT_EQ(u.value().errors.size(), 1u);
    EXPECT_EQ(u.value().errors[0].code, "unknown_command");
}

TEST_F(EngineChannelTest, CancelEndsARunningRequestWithCancelled)
{
    makeClient();
    std::promise<void> firstProgress;
    std::atomic<int> progressLines { 0 };
    RequestHandle handle;
    auto running = send(
        { "test-progress", "--count", "100000", "--interval-ms", "1", "--progress" }, std::nullopt,
        [&](const ProgressEvent &p) {
            // Only the first line may set the promise, as setting it twice throws. The counter is
            // atomic because the test thread reads it as well.
            if (progressLines++ == 0) {
                EXPECT_EQ(p.phase, ProgressEvent::Phase::Walking);
                firstProgress.set_value();
            }
        },
        &handle);
    ASSERT_EQ(firstProgress.get_future().wait_for(5s), std::future_status::ready);
    handle.cancel();
    const auto r = wait(std::move(running));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().status, EnvelopeStatus::Cancelled);
    EXPECT_LT(progressLines.load(), 100000);
}

TEST_F(EngineChannelTest, CrashFailsWaitersAndRestartRecovers)
{
    makeClient("crash=9@test-crash");
    // Runs for about 5 seconds, so it is still open when the other request brings the engine down,
    // and must fail with the same error.
    auto slow = send({ "test-progress", "--count", "1000", "--interval-ms", "5" }, std::nullopt);
    auto crash = send({ "test-crash" });
    const auto c = wait(std::move(crash));
    ASSERT_FALSE(c.ok());
    EXPECT_EQ(c.error(), EngineError::exited(9, true));
    EXPECT_EQ(wait(std::move(slow)).error(), EngineError::exited(9, true));
    EXPECT_EQ(stopsSoFar(1), (std::vector<std::optional<EngineError>> { EngineError::exited(9, true) }));
    // After a crash the client does not launch a new engine by itself: requests are refused until
    // restart is called.
    EXPECT_EQ(wait(send({ "version" })).error(), EngineError::notRunning());

    std::promise<std::optional<EngineError>> restarted;
    client->restart(replies, [&](std::optional<EngineError> e) { restarted.set_value(e); });
    EXPECT_FALSE(restarted.get_future().get());
    const auto v = wait(send({ "version" }));
    ASSERT_TRUE(v.ok());
    // The slow request had id 1 and the crashing one id 2, so this one gets 3.
    EXPECT_EQ(v.value().id, 3u); // ids go on counting across launches; the refused request took none
}

TEST_F(EngineChannelTest, FaultyAnswersFailOnlyTheirRequests)
{
    // Each fault is tied to one command by the name after the @. The delay outlasts the 200 ms
    // limit of the slow request, while the other two keep the usual 10 seconds.
    makeClient("schema=6@access;bad-line@version;delay=3000@test-progress");
    auto slow = send({ "test-progress" }, 200ms);
    auto access = send({ "access" });
    auto version = send({ "version" });
    EXPECT_EQ(wait(std::move(access)).error(), EngineError::unsupportedSchema(6));
    EXPECT_TRUE(wait(std::move(version)).ok()); // the non-JSON line before it is ignored
    EXPECT_EQ(wait(std::move(slow)).error(), EngineError::timedOut("test-progress"));
    // The engine kept running through all three faults, so no stop was reported.
    EXPECT_TRUE(stopsSoFar().empty());
}

TEST_F(EngineChannelTest, MegabyteRequestLineArrivesWhole)
{
    makeClient();
    std::string big;
    // The text is 23 bytes long, so the loop ends at 1,048,593 bytes, just past one megabyte. The
    // engine counts the "--" too, which makes 1,048,595.
    while (big.size() < (1u << 20))
        big += "/home/user/Some Folder/";
    const auto r = wait(send({ "test-progress", "--", big }));
    ASSERT_TRUE(r.ok());
    const JSONValue answer = results(r.value());
    EXPECT_EQ(answer.objectValue()->at("arg_bytes").numberValue(), double(2 + big.size()));
}

TEST_F(EngineChannelTest, StopEndsTheEngineQuietly)
{
    makeClient();
    ASSERT_TRUE(wait(send({ "version" })).ok());
    // Hides the fixture's condition variable of the same name within this test; stopsSoFar still
    // uses the fixture's.
    std::promise<void> stopped;
    client->stop(replies, [&] { stopped.set_value(); });
    stopped.get_future().wait();
    // A stop that was asked for is reported without an error, unlike a crash. The next request
    // then launches a new engine with no call to restart.
    EXPECT_EQ(stopsSoFar(1), (std::vector<std::optional<EngineError>> { std::nullopt }));
    EXPECT_TRUE(wait(send({ "version" })).ok()); // a new engine
}
