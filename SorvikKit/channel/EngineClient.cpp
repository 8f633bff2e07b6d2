/*
 * Turns public calls, transport callbacks and timers into tasks on one executor, so the request
 * table is used there without a lock. A request gets an id and waits in m_pending until an answer,
 * a failed send, a time-out, an unanswered cancel or the end of the engine removes it through
 * finish. A generation number tells the current transport from stopped ones. When the stream ends
 * by itself the client is halted and refuses requests until start or restart; after a stop the app
 * asked for, the next request launches the engine again.
 */
#include "SorvikKit/channel/EngineClient.h"

#include "shared/core/Log.h"
#include "shared/core/SerialExecutor.h"
#include "shared/core/Trace.h"

#include <cerrno>

namespace sorvik {

namespace {

const Log &clientLog()
{
    static const Log log("com.qetra.DiskSorvik", "client");
    return log;
}

} // namespace

void EngineClient::Gate::post(std::function<void(EngineClient &)> task, const std::shared_ptr<Gate> &self)
{
    // Held while posting, so the destructor, which takes the same mutex to clear client, cannot
    // end the executor in the middle of the post. Without a client the task is dropped.
    std::lock_guard lock(mutex);
    if (!client)
        return;
    executor->post([self, task = std::move(task)] {
        EngineClient *target;
        {
            // The client may have gone since the task was queued, so the pointer is read again.
            // The lock is released before the task runs, because a task that posts through the
            // gate would otherwise deadlock.
            std::lock_guard lock(self->mutex);
            target = self->client;
        }
        if (target)
            task(*target);
    });
}

EngineClient::EngineClient(TransportFactory makeTransport, Executor &executor)
    : m_makeTransport(std::move(makeTransport))
    , m_executor(executor)
    , m_gate(std::make_shared<Gate>())
{
    m_gate->client = this;
    m_gate->executor = &m_executor;
}

EngineClient::EngineClient(TransportFactory makeTransport)
    : EngineClient(std::move(makeTransport), std::make_unique<SerialExecutor>("sorvik-client"))
{ }

// m_executor is bound to the object before m_ownExecutor, declared last, takes the pointer over;
// the move does not change the object's address, so the reference stays valid.
EngineClient::EngineClient(TransportFactory makeTransport, std::unique_ptr<SerialExecutor> ownExecutor)
    : m_makeTransport(std::move(makeTransport))
    , m_executor(*ownExecutor)
    , m_gate(std::make_shared<Gate>())
    , m_ownExecutor(std::move(ownExecutor))
{
    m_gate->client = this;
    m_gate->executor = &m_executor;
}

EngineClient::~EngineClient()
{
    {
        // The gate is cleared first, so tasks still queued find no client. The own executor ends
        // next, before the transport is touched here, since a running task may be using
        // m_transport.
        std::lock_guard lock(m_gate->mutex);
        m_gate->client = nullptr;
    }
    m_ownExecutor.reset();
    // The engine's process and threads belong to the transport and end with it.
    if (m_transport)
        m_transport->stop();
}

void EngineClient::post(std::function<void(EngineClient &)> task)
{
    m_gate->post(std::move(task), m_gate);
}

// The timer holds the gate and not the client, so one that fires after the client is gone does
// nothing.
Executor::TimerId EngineClient::postAfter(Duration delay, std::function<void(EngineClient &)> task)
{
    // Timers are set on the executor itself, so the client is alive when one is set.
    return m_executor.postAfter(delay, [gate = m_gate, task = std::move(task)] {
        EngineClient *target;
        {
            std::lock_guard lock(gate->mutex);
            target = gate->client;
        }
        if (target)
            task(*target);
    });
}

// ---- public calls --------------------------------------------------------------------------

void EngineClient::start(Executor &replyOn, StartCompletion done)
{
    // The reply executor is kept as a plain pointer, so it must live until the reply has been
    // posted.
    post([replyOn = &replyOn, done = std::move(done)](EngineClient &self) mutable {
        auto error = self.startNow();
        if (done)
            replyOn->post([done = std::move(done), error] { done(error); });
    });
}

void EngineClient::stop()
{
    post([](EngineClient &self) { self.stopNow(); });
}

void EngineClient::stop(Executor &replyOn, std::function<void()> done)
{
    post([replyOn = &replyOn, done = std::move(done)](EngineClient &self) mutable {
        self.stopNow();
        if (done)
            replyOn->post(std::move(done));
    });
}

void EngineClient::restart(Executor &replyOn, StartCompletion done)
{
    post([replyOn = &replyOn, done = std::move(done)](EngineClient &self) mutable {
        // If an engine was running, the stop handler gets its empty reason here even when the
        // start that follows fails; done then receives the start's error.
        self.stopNow();
        auto error = self.startNow();
        if (done)
            replyOn->post([done = std::move(done), error] { done(error); });
    });
}

RequestHandle EngineClient::request(std::vector<std::string> args, std::optional<Duration> timeout,
                                    ProgressHandler progress, Executor &replyOn, Completion done)
{
    // The parsed line is left out of the reply because the pointer is valid only during the
    // finisher call; the envelope is what travels to replyOn.
    return send(std::move(args), timeout, std::move(progress),
                [replyOn = &replyOn, done = std::move(done)](EngineResult<Envelope> result, const json::Json *) {
                    replyOn->post([done, result = std::move(result)] { done(result); });
                });
}

RequestHandle EngineClient::send(std::vector<std::string> args, std::optional<Duration> timeout,
                                 ProgressHandler progress, Finisher finisher)
{
    auto state = std::make_shared<RequestHandle::State>();
    // onCancel is stored inside the state, so a shared pointer to the state in it would be a cycle
    // that never frees.
    std::weak_ptr<RequestHandle::State> weakState = state;
    state->onCancel = [gate = m_gate, weakState] {
        gate->post(
            [weakState](EngineClient &self) {
                auto s = weakState.lock();
                // Before the request has its id, requestNow sees the flag and cancels it itself.
                if (s && s->id != 0)
                    self.cancelNow(s->id);
            },
            gate);
    };
    post([args = std::move(args), timeout, progress = std::move(progress), finisher = std::move(finisher),
          state](EngineClient &self) mutable {
        self.requestNow(std::move(args), timeout, std::move(progress), std::move(finisher), state);
    });
    return RequestHandle(state);
}

void EngineClient::setStopHandler(Executor &replyOn, StopHandler handler)
{
    post([replyOn = &replyOn, handler = std::move(handler)](EngineClient &self) mutable {
        // Both members are set before the queue is drained, because yieldStop needs them: without
        // a handler it would put each reason back.
        self.m_stopsReplyOn = replyOn;
        self.m_stopHandler = std::move(handler);
        while (!self.m_unreadStops.empty()) {
            auto reason = self.m_unreadStops.front();
            self.m_unreadStops.pop_front();
            self.yieldStop(reason);
        }
    });
}

// ---- on the client's executor --------------------------------------------------------------

std::optional<EngineError> EngineClient::startNow()
{
    // Cleared before anything can fail, so after a failed launch a later request may try again.
    m_halted = false;
    if (m_transport)
        return std::nullopt;
    std::unique_ptr<EngineTransport> transport = m_makeTransport ? m_makeTransport() : nullptr;
    if (!transport)
        return EngineError::launchFailed("no transport for the engine");

    // The handlers carry the number this transport will have, and m_generation takes it only once
    // start succeeded. With m_generation at 4 the handlers carry 5; if the launch fails it stays
    // 4, which a line marked 5 does not match.
    const std::uint64_t generation = m_generation + 1;
    EngineTransport::Handlers handlers;
    handlers.line = [gate = m_gate, generation](std::string line) {
        gate->post([generation, line = std::move(line)](
                       EngineClient &self) mutable { self.handleLine(generation, std::move(line)); },
                   gate);
    };
    handlers.ended = [gate = m_gate, generation](std::optional<EngineError> error) {
        gate->post([generation, error](EngineClient &self) { self.streamEnded(generation, error); }, gate);
    };
    if (auto error = transport->start(std::move(handlers)))
        return error;
    m_generation = generation;
    m_transport = std::move(transport);
    return std::nullopt;
}

void EngineClient::stopNow()
{
    if (!m_transport)
        return;
    // Moved out of the member first, so the client already counts as stopped while the transport
    // ends and the waiting requests fail.
    auto transport = std::move(m_transport);
    ++m_generation; // the old stream's end is ignored from now on
    transport->stop();
    failAll(EngineError::notRunning());
    yieldStop(std::nullopt);
}

void EngineClient::requestNow(std::vector<std::string> args, std::optional<Duration> timeout, ProgressHandler progress,
                              Finisher finisher, const std::shared_ptr<RequestHandle::State> &handle)
{
    // Only for failures before the request is in m_pending. It uses the local finisher, which is
    // moved into the table below; from then on failures must go through finish.
    auto failNow = [&](EngineError error) {
        finisher(std::move(error), nullptr);
    };
    // Must come before startNow, which clears the flag: in the other order any request would
    // relaunch an engine that ended by itself.
    if (m_halted)
        return failNow(EngineError::notRunning());
    if (auto error = startNow())
        return failNow(*error);
    if (!m_transport)
        return failNow(EngineError::notRunning());

    // Ids start at 1, so 0 in the handle means that no id has been given yet.
    const std::uint64_t id = m_nextId++;
    auto line = requestLine(id, args);
    if (!line)
        return failNow(EngineError::systemError(EILSEQ, "An argument is not valid UTF-8 text."));

    Waiting waiting;
    waiting.finisher = std::move(finisher);
    waiting.progress = std::move(progress);
    waiting.command = args.empty() ? std::string("scan") : args.front();
    // Entered before the send, so that a failed send can end the request through finish.
    m_pending.emplace(id, std::move(waiting));
    handle->id = id;

    if (auto error = m_transport->send(std::move(*line)))
        return finish(id, *error);
    if (Trace::enabled())
        Trace::mark("app sent " + std::to_string(id) + " " + m_pending.at(id).command);
    if (handle->cancelled.load())
        cancelNow(id);
    if (timeout) {
        const auto timer = postAfter(*timeout, [id](EngineClient &self) { self.expire(id); });
        if (auto it = m_pending.find(id); it != m_pending.end())
            it->second.timeoutTimer = timer;
    }
}

void EngineClient::handleLine(std::uint64_t generation, std::string line)
{
    if (generation != m_generation)
        return; // a line of a transport that was stopped or replaced
    EngineLine parsed = EngineLine::classify(std::move(line));
    switch (parsed.kind) {
    case EngineLine::Kind::NotJson:
        clientLog().error("A line from the engine is not JSON; ignored.");
        return;
    case EngineLine::Kind::NoId:
    case EngineLine::Kind::BadProgress:
        return;
    case EngineLine::Kind::Progress: {
        // Progress for a request that has already finished finds no entry and is dropped.
        const auto it = m_pending.find(*parsed.id);
        if (it != m_pending.end() && it->second.progress)
            it->second.progress(*parsed.progress);
        return;
    }
    case EngineLine::Kind::Final:
        if (Trace::enabled())
            Trace::mark("app answered " + std::to_string(*parsed.id));
        // The body is local to this call, so the finisher has to decode it before returning.
        return finish(*parsed.id, std::move(*parsed.envelope), &*parsed.body);
    case EngineLine::Kind::UnsupportedSchema:
        return finish(*parsed.id, EngineError::unsupportedSchema(parsed.schemaVersion));
    case EngineLine::Kind::Unreadable:
        // Left waiting, a request without a time-out would never end.
        clientLog().error("A final line from the engine cannot be read; its request fails.");
        return finish(*parsed.id, EngineError::protocolError(parsed.problem));
    }
}

void EngineClient::streamEnded(std::uint64_t generation, std::optional<EngineError> error)
{
    if (generation != m_generation)
        return;
    m_transport.reset();
    m_halted = true;
    // An end without an error still gets a reason, since an empty one tells the stop handler that
    // the app asked for the stop.
    const EngineError reason = error.value_or(EngineError::exited(0, false));
    failAll(reason);
    yieldStop(reason);
}

void EngineClient::cancelNow(std::uint64_t id)
{
    const auto it = m_pending.find(id);
    // A grace timer that is set means the cancel line has gone out, so a repeated cancel sends
    // nothing.
    if (it == m_pending.end() || !m_transport || it->second.graceTimer != 0)
        return;
    // The cancel line's own id is not entered in m_pending, so finish ignores an answer to it.
    const std::uint64_t cancelId = m_nextId++;
    m_transport->send(cancelLine(cancelId, id)); // a failed send is ignored: the stream's end fails the request
    // The time-out keeps running beside the grace timer and the earlier one wins: with a 10 s
    // time-out, a request cancelled after 2 s fails as timed out at 10 s, not at 17 s.
    it->second.graceTimer = postAfter(kCancelGrace, [id](EngineClient &self) { self.cancelUnanswered(id); });
}

void EngineClient::expire(std::uint64_t id)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    // This timer has fired, so finish must not cancel it. No cancel line is sent, and a late
    // answer finds no entry.
    it->second.timeoutTimer = 0;
    finish(id, EngineError::timedOut(it->second.command));
}

void EngineClient::cancelUnanswered(std::uint64_t id)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    it->second.graceTimer = 0;
    finish(id, EngineError::cancelIgnored(it->second.command));
}

void EngineClient::finish(std::uint64_t id, EngineResult<Envelope> result, const json::Json *line)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    // Taken out of the table before the finisher runs, so a second answer or a late timer cannot
    // end the request twice; an unknown id is ignored above.
    Waiting waiting = std::move(it->second);
    m_pending.erase(it);
    if (waiting.timeoutTimer)
        m_executor.cancel(waiting.timeoutTimer);
    if (waiting.graceTimer)
        m_executor.cancel(waiting.graceTimer);
    waiting.finisher(std::move(result), line);
}

void EngineClient::failAll(const EngineError &error)
{
    // finish erases entries, which would invalidate the iterator of a loop over m_pending, so the
    // ids are copied first. The map is unordered, so requests fail in no set order.
    std::vector<std::uint64_t> ids;
    ids.reserve(m_pending.size());
    for (const auto &entry : m_pending)
        ids.push_back(entry.first);
    for (auto id : ids)
        finish(id, error);
}

void EngineClient::yieldStop(std::optional<EngineError> reason)
{
    if (!m_stopHandler) {
        m_unreadStops.push_back(std::move(reason));
        return;
    }
    // The task carries its own copy of the handler, so replacing the handler later does not affect
    // stops already posted.
    m_stopsReplyOn->post([handler = m_stopHandler, reason] { handler(reason); });
}

} // namespace sorvik
