#pragma once
// The app's one connection to `sorvik serve`. An actor: its state lives on its own executor, and every
// public call posts there. It gives each request an id, writes the request line, hands progress lines
// to the caller's callback, decodes each answer once where it was read, enforces time-outs, sends cancel
// lines, and fails whatever waits when the engine stops. Every stop is reported to the stop handler (none
// for a stop the app asked for).

#include "SorvikKit/channel/Answer.h"
#include "SorvikKit/channel/EngineLine.h"
#include "SorvikKit/channel/EngineResult.h"
#include "SorvikKit/channel/EngineTransport.h"
#include "SorvikKit/channel/RequestHandle.h"
#include "SorvikKit/channel/WireLines.h"
#include "shared/core/Executor.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sorvik {

class SerialExecutor;

class EngineClient
{
public:
    using TransportFactory = std::function<std::unique_ptr<EngineTransport>()>;
    using ProgressHandler = std::function<void(const ProgressEvent &)>;
    using Completion = std::function<void(EngineResult<Envelope>)>;
    using StartCompletion = std::function<void(std::optional<EngineError>)>;
    using StopHandler = std::function<void(std::optional<EngineError>)>;
    using Duration = std::chrono::milliseconds;

    static constexpr int kSchemaVersion = sorvik::kSchemaVersion;
    static constexpr Duration kDefaultTimeout { 10'000 };
    // How long a cancelled request may wait for the engine's answer before it is failed here.
    static constexpr Duration kCancelGrace { 15'000 };

    // Runs on the given executor, which must outlive the client.
    EngineClient(TransportFactory makeTransport, Executor &executor);
    // Runs on a serial thread of its own.
    explicit EngineClient(TransportFactory makeTransport);
    ~EngineClient();

    EngineClient(const EngineClient &) = delete;
    EngineClient &operator=(const EngineClient &) = delete;

    // Starts the engine when it is not running; clears the halted state in every case.
    void start(Executor &replyOn, StartCompletion done);
    // Stops the running engine at the app's request; waiting requests fail with notRunning.
    void stop();
    void stop(Executor &replyOn, std::function<void()> done);
    // stop() then start(), with nothing else in between.
    void restart(Executor &replyOn, StartCompletion done);

    // Sends one request. done runs exactly once, on replyOn. progress runs on the client's executor.
    // timeout: none waits as long as the engine runs.
    RequestHandle request(std::vector<std::string> args, std::optional<Duration> timeout, ProgressHandler progress,
                          Executor &replyOn, Completion done);

    // Receives every stop, in order, on replyOn; stops that happened before are delivered first.
    void setStopHandler(Executor &replyOn, StopHandler handler);

    // Sends one request whose answer carries a T (under "results", or as the whole line): the payload
    // is decoded on the client's executor, from the line as it was parsed there, and done receives the
    // value on replyOn, exactly once.
    template<typename T, Payload where = Payload::results>
    RequestHandle request(std::vector<std::string> args, std::optional<Duration> timeout, ProgressHandler progress,
                          Executor &replyOn, std::function<void(EngineResult<Answer<T>>)> done)
    {
        return send(
            std::move(args), timeout, std::move(progress),
            [replyOn = &replyOn, done = std::move(done)](EngineResult<Envelope> result, const json::Json *line) {
                std::optional<EngineResult<Answer<T>>> answer;
                if (!result)
                    answer.emplace(result.error());
                else
                    answer.emplace(decoded<T, where>(std::move(result.value()), line));
                replyOn->post([done, answer = std::move(*answer)]() mutable { done(std::move(answer)); });
            });
    }

    Executor &executor() { return m_executor; }

private:
    EngineClient(TransportFactory makeTransport, std::unique_ptr<SerialExecutor> ownExecutor);

    // Runs on the client's executor with the final result (and the parsed line of an answer) and hands
    // it to the caller's executor.
    using Finisher = std::function<void(EngineResult<Envelope>, const json::Json *line)>;

    struct Waiting
    {
        Finisher finisher;
        ProgressHandler progress;
        std::string command;
        Executor::TimerId timeoutTimer = 0;
        Executor::TimerId graceTimer = 0;
    };

    // Lets transport threads, timers and handles reach the client only while it exists.
    struct Gate
    {
        std::mutex mutex;
        EngineClient *client = nullptr;
        Executor *executor = nullptr;
        void post(std::function<void(EngineClient &)> task, const std::shared_ptr<Gate> &self);
    };

    template<typename T, Payload where> static Answer<T> decoded(Envelope envelope, const json::Json *line)
    {
        // The payload holds what the line said; keeping the line as well would double a large answer.
        envelope.raw.clear();
        EngineResult<T> payload =
            line ? decodePayload<T, where>(*line) : EngineResult<T>(EngineError::decodeFailed("no answer line"));
        return Answer<T> { std::move(envelope), std::move(payload) };
    }

    RequestHandle send(std::vector<std::string> args, std::optional<Duration> timeout, ProgressHandler progress,
                       Finisher finisher);
    void post(std::function<void(EngineClient &)> task);
    Executor::TimerId postAfter(Duration delay, std::function<void(EngineClient &)> task);

    // Everything below runs on the client's executor.
    std::optional<EngineError> startNow();
    void stopNow();
    void requestNow(std::vector<std::string> args, std::optional<Duration> timeout, ProgressHandler progress,
                    Finisher finisher, const std::shared_ptr<RequestHandle::State> &handle);
    void handleLine(std::uint64_t generation, std::string line);
    void streamEnded(std::uint64_t generation, std::optional<EngineError> error);
    void cancelNow(std::uint64_t id);
    void expire(std::uint64_t id);
    void cancelUnanswered(std::uint64_t id);
    void finish(std::uint64_t id, EngineResult<Envelope> result, const json::Json *line = nullptr);
    void failAll(const EngineError &error);
    void yieldStop(std::optional<EngineError> reason);

    TransportFactory m_makeTransport;
    Executor &m_executor;
    std::shared_ptr<Gate> m_gate;

    std::unique_ptr<EngineTransport> m_transport;
    std::uint64_t m_generation = 0;
    bool m_halted = false;
    std::uint64_t m_nextId = 1;
    std::unordered_map<std::uint64_t, Waiting> m_pending;

    Executor *m_stopsReplyOn = nullptr;
    StopHandler m_stopHandler;
    std::deque<std::optional<EngineError>> m_unreadStops;

    // Declared last so it is destroyed first: its thread stops before the state above goes away.
    std::unique_ptr<SerialExecutor> m_ownExecutor;
};

} // namespace sorvik
