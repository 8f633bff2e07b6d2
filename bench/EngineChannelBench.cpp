// Round trips and progress lines per second through the engine client and the transport over standard
// streams, against the real engine (a test build: it needs the engine's test-progress command).
//   bench_engine_channel [round trips] [progress lines]
#include "SorvikKit/channel/EngineClient.h"
#include "SorvikKit/channel/StdioTransport.h"
#include "shared/core/SerialExecutor.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

using namespace sorvik;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Makes the asynchronous request blocking: the reply handler fulfils a promise and the caller
// waits on its future. The handler holds the promise by reference, which works because this frame
// stays until the reply has arrived. Do not call it from a handler running on the replies
// executor, as it would block the executor it waits for.
EngineResult<Envelope> call(EngineClient &client, Executor &replies, std::vector<std::string> args,
                            EngineClient::ProgressHandler progress = {})
{
    std::promise<EngineResult<Envelope>> promise;
    client.request(std::move(args), std::nullopt, std::move(progress), replies,
                   [&](EngineResult<Envelope> r) { promise.set_value(std::move(r)); });
    return promise.get_future().get();
}

// One request at a time: the latency of a whole round trip.
void sequential(EngineClient &client, Executor &replies, int count)
{
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        // One failure ends the run, since a failed call would distort the average.
        if (!call(client, replies, { "version" }).ok()) {
            std::fprintf(stderr, "request failed\n");
            std::exit(1);
        }
    }
    const double s = seconds(Clock::now() - start);
    // For example, 20000 trips in 2 s print as 10000/s and 100 us each.
    std::printf("sequential round trips: %d in %.3f s = %.0f/s (%.1f us each)\n", count, s, count / s, s / count * 1e6);
}

// Many requests in flight: what the channel carries when nobody waits in between.
void pipelined(EngineClient &client, Executor &replies, int count)
{
    // Holds the full count before the first request goes out, so early replies cannot bring it to
    // zero while requests are still being sent.
    std::atomic<int> left { count };
    std::promise<void> done;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        client.request({ "version" }, std::nullopt, {}, replies, [&](EngineResult<Envelope> r) {
            if (!r.ok())
                std::fprintf(stderr, "request failed: %s\n", r.error().message().c_str());
            // A failed reply counts down too, or the wait below would not end. Only the reply that
            // takes the count from 1 to 0 sets the promise, which may be set just once.
            if (--left == 0)
                done.set_value();
        });
    }
    done.get_future().wait();
    const double s = seconds(Clock::now() - start);
    std::printf("pipelined round trips:  %d in %.3f s = %.0f/s\n", count, s, count / s);
}

void progressLines(EngineClient &client, Executor &replies, int count)
{
    std::uint64_t seen = 0;
    const auto start = Clock::now();
    // The progress handler counts into a local by reference; the count is read only after call has
    // returned with the final reply.
    const auto result = call(client, replies, { "test-progress", "--count", std::to_string(count), "--progress" },
                             [&](const ProgressEvent &) { ++seen; });
    const double s = seconds(Clock::now() - start);
    // Two separate checks: ok() tells whether the request got an envelope, the status whether the
    // engine carried out the command.
    if (!result.ok() || result.value().status != EnvelopeStatus::Ok) {
        std::fprintf(stderr, "progress run failed (is the engine a test build?)\n");
        std::exit(1);
    }
    // The rate uses the events that arrived, not the number asked for.
    std::printf("progress lines:         %llu in %.3f s = %.0f/s\n", static_cast<unsigned long long>(seen), s,
                seen / s);
}

} // namespace

int main(int argc, char **argv)
{
    const int roundTrips = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int progress = argc > 2 ? std::atoi(argv[2]) : 500000;
    const std::string engine = std::string(SORVIK_LIBEXEC_DIR) + "/sorvik";

    // Declared before the client so that it is destroyed after it; the client's replies are
    // delivered through this executor.
    SerialExecutor replies("bench-replies");
    EngineClient client([&] { return std::make_unique<StdioTransport>(engine, std::vector<std::string> { "serve" }); });
    call(client, replies, { "version" }); // launch outside the timing

    sequential(client, replies, roundTrips);
    pipelined(client, replies, roundTrips);
    progressLines(client, replies, progress);
    return 0;
}
