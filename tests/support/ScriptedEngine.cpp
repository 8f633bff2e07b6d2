/*
 * Stands in for the engine process. The client's transport passes each line it sends to received,
 * which records a Request and, if its command has a script, writes the progress lines and the
 * final line back through the client's handler. Other requests stay open until answer, finish or
 * crash settles them. Handlers, scripts and the request list live in ScriptedEngine and not in the
 * transport, so they outlast a single launch.
 */
#include "tests/support/ScriptedEngine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sorvik::test {

// One launch as the client sees it. It refers to the ScriptedEngine, which must outlive it, and
// keeps only m_started itself, so a transport that was never started refuses to send even while
// another one runs.
class ScriptedEngine::Transport final : public EngineTransport
{
public:
    explicit Transport(ScriptedEngine &engine)
        : m_engine(engine)
    { }

    std::optional<EngineError> start(Handlers handlers) override
    {
        // The exchange empties m_startError, so one failNextStart spoils one start and the next
        // goes through. A failed start leaves m_starts and the handlers as they were.
        if (auto error = std::exchange(m_engine.m_startError, std::nullopt))
            return error;
        m_engine.m_handlers = std::move(handlers);
        m_engine.m_running = true;
        ++m_engine.m_starts;
        m_started = true;
        return std::nullopt;
    }

    std::optional<EngineError> send(std::string line) override
    {
        if (!m_started || !m_engine.m_running)
            return EngineError::notRunning();
        // A scripted answer reaches the line handler inside this call, before send returns.
        m_engine.received(line);
        return std::nullopt;
    }

    void stop() override { m_engine.m_running = false; }

private:
    ScriptedEngine &m_engine;
    bool m_started = false;
};

ScriptedEngine::ScriptedEngine(Executor &executor)
    : m_client(std::make_unique<EngineClient>(transports(), executor))
{ }

EngineClient::TransportFactory ScriptedEngine::transports()
{
    return [this] {
        return std::make_unique<Transport>(*this);
    };
}

ScriptedEngine::~ScriptedEngine()
{
    // The client's transport refers back to this object, so the client goes while the other
    // members still exist.
    m_client.reset();
}

void ScriptedEngine::script(const std::string &command, json::Json finalLine, std::vector<json::Json> progress)
{
    m_standing[command] = { std::move(finalLine), std::move(progress) };
}

void ScriptedEngine::scriptOnce(const std::string &command, json::Json finalLine, std::vector<json::Json> progress)
{
    m_once[command].push_back({ std::move(finalLine), std::move(progress) });
}

void ScriptedEngine::hold(const std::string &command)
{
    m_standing.erase(command);
    m_once.erase(command);
}

void ScriptedEngine::received(const std::string &text)
{
    const json::Json line = json::parse(text);
    const auto id = line.at("id").get<std::uint64_t>();
    // A cancel line names its target's id under "cancel". It only sets a flag there: the target
    // still waits for a final line, and the cancel line itself is not recorded as a request.
    if (line.contains("cancel")) {
        find(line.at("cancel").get<std::uint64_t>()).cancelled = true;
        return;
    }
    m_requests.push_back({ id, line.at("args").get<std::vector<std::string>>(), false, false });
    const std::string &command = m_requests.back().command();

    std::optional<Script> script;
    if (auto once = m_once.find(command); once != m_once.end() && !once->second.empty()) {
        script = std::move(once->second.front());
        once->second.pop_front();
    } else if (auto standing = m_standing.find(command); standing != m_standing.end()) {
        // Copied, because the writes below move the script's contents out and the standing one
        // must serve later requests too.
        script = standing->second;
    }
    if (!script)
        return;
    for (auto &event : script->progress)
        write(asProgress(std::move(event)), id);
    write(std::move(script->finalLine), id);
    // Looked up again by id: a request sent from within the line handler would grow m_requests and
    // could move its elements.
    find(id).answered = true;
}

ScriptedEngine::Request &ScriptedEngine::find(std::uint64_t id)
{
    const auto it = std::find_if(m_requests.begin(), m_requests.end(), [id](const Request &r) { return r.id == id; });
    if (it == m_requests.end()) {
        ADD_FAILURE() << "no request with id " << id;
        // ADD_FAILURE marks the test as failed but does not leave the function, so callers get a
        // dummy request to write to.
        static Request none;
        return none;
    }
    return *it;
}

void ScriptedEngine::write(json::Json line, std::uint64_t id)
{
    line["id"] = id;
    // After a stop or a crash the line is dropped without a failure, though answer still marks its
    // request as answered.
    if (m_running && m_handlers.line)
        m_handlers.line(line.dump());
}

std::vector<std::vector<std::string>> ScriptedEngine::sentArgs() const
{
    std::vector<std::vector<std::string>> args;
    for (const auto &request : m_requests)
        args.push_back(request.args);
    return args;
}

std::size_t ScriptedEngine::count(const std::string &command) const
{
    return static_cast<std::size_t>(
        std::count_if(m_requests.begin(), m_requests.end(), [&](const Request &r) { return r.command() == command; }));
}

ScriptedEngine::Request ScriptedEngine::last(const std::string &command) const
{
    for (auto it = m_requests.rbegin(); it != m_requests.rend(); ++it) {
        if (it->command() == command)
            return *it;
    }
    ADD_FAILURE() << "no request for " << command;
    return { 0, { command }, false, false };
}

std::vector<ScriptedEngine::Request> ScriptedEngine::waiting() const
{
    std::vector<Request> open;
    std::copy_if(m_requests.begin(), m_requests.end(), std::back_inserter(open),
                 [](const Request &r) { return !r.answered; });
    return open;
}

void ScriptedEngine::progress(const Request &request, json::Json event)
{
    write(asProgress(std::move(event)), request.id);
}

json::Json ScriptedEngine::asProgress(json::Json event)
{
    event["event"] = "progress";
    // A value given by the test is kept; 0 only fills the gap.
    if (!event.contains("elapsed_ms"))
        event["elapsed_ms"] = 0;
    return event;
}

void ScriptedEngine::answer(const Request &request, json::Json finalLine)
{
    write(std::move(finalLine), request.id);
    find(request.id).answered = true;
}

void ScriptedEngine::finish(const Request &request, const std::string &status, std::optional<std::string> errorMessage)
{
    answer(request, line(request.command(), status, std::move(errorMessage)));
}

void ScriptedEngine::crash(int status)
{
    if (!m_running)
        return;
    // Cleared, like the open requests below, before the ended handler runs: a send from within
    // that handler gets notRunning, and waiting() is already empty.
    m_running = false;
    for (auto &request : m_requests)
        request.answered = true;
    m_handlers.ended(EngineError::exited(status, false));
}

// The exit code follows the status alone: "ok" gives 0, and "failed" gives 1 even without a
// message, in which case errors stays an empty array.
json::Json ScriptedEngine::line(const std::string &command, const std::string &status,
                                std::optional<std::string> errorMessage)
{
    json::Json errors = json::Json::array();
    if (errorMessage)
        errors.push_back({ { "code", "test_error" }, { "message", *errorMessage } });
    return { { "schema_version", 5 }, { "command", command },
             { "status", status },    { "exit_code", status == "ok" ? 0 : 1 },
             { "errors", errors },    { "warnings", json::Json::array() } };
}

} // namespace sorvik::test
