#pragma once
// A stand-in engine for store tests: every request is recorded and answered at once with the next
// results queued for its command, or left unanswered when none is queued.

#include "SorvikKit/channel/EngineTransport.h"
#include "shared/core/JsonDecode.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sorvik::test {

class ScriptedEngine : public std::enable_shared_from_this<ScriptedEngine>
{
public:
    // Queues the results of the next request of command.
    void answer(const std::string &command, json::Json results) { m_answers[command].push_back(std::move(results)); }
    // The arguments of every request, in order.
    const std::vector<std::vector<std::string>> &requests() const { return m_requests; }
    int launches() const { return m_launches; }

    // A transport for one launch; the engine client's factory hands these out.
    std::unique_ptr<EngineTransport> transport();

private:
    class Transport;
    void receive(const std::string &line, const EngineTransport::Handlers &handlers);

    std::map<std::string, std::deque<json::Json>> m_answers;
    std::vector<std::vector<std::string>> m_requests;
    int m_launches = 0;
};

class ScriptedEngine::Transport final : public EngineTransport
{
public:
    explicit Transport(std::shared_ptr<ScriptedEngine> engine)
        : m_engine(std::move(engine))
    { }
    std::optional<EngineError> start(Handlers handlers) override
    {
        ++m_engine->m_launches;
        m_handlers = std::move(handlers);
        m_running = true;
        return std::nullopt;
    }
    std::optional<EngineError> send(std::string line) override
    {
        if (!m_running)
            return EngineError::notRunning();
        m_engine->receive(line, m_handlers);
        return std::nullopt;
    }
    void stop() override
    {
        if (!std::exchange(m_running, false))
            return;
        m_handlers.ended(std::nullopt);
    }

private:
    std::shared_ptr<ScriptedEngine> m_engine;
    Handlers m_handlers;
    bool m_running = false;
};

inline std::unique_ptr<EngineTransport> ScriptedEngine::transport()
{
    return std::make_unique<Transport>(shared_from_this());
}

inline void ScriptedEngine::receive(const std::string &line, const EngineTransport::Handlers &handlers)
{
    const auto request = json::parse(line);
    if (!request.contains("args"))
        return; // a cancel
    const auto args = request.at("args").get<std::vector<std::string>>();
    m_requests.push_back(args);
    auto &queued = m_answers[args.empty() ? std::string() : args.front()];
    if (queued.empty())
        return;
    json::Json answer = { { "id", request.at("id") },
                          { "schema_version", 5 },
                          { "command", args.front() },
                          { "status", "ok" },
                          { "exit_code", 0 },
                          { "errors", json::Json::array() },
                          { "warnings", json::Json::array() } };
    answer["results"] = std::move(queued.front());
    queued.pop_front();
    handlers.line(answer.dump());
}

} // namespace sorvik::test
