#pragma once
// A transport for client tests: records what the client writes and lets the test play the engine.

#include "SorvikKit/channel/EngineTransport.h"

#include <memory>
#include <string>
#include <vector>

namespace sorvik::test {

// One launch of the fake engine, kept by the test after the client has dropped the transport.
struct FakeEngine
{
    EngineTransport::Handlers handlers;
    std::vector<std::string> sent;
    int stops = 0;
    std::optional<EngineError> sendError;

    void write(const std::string &line) { handlers.line(line); }
    void end(std::optional<EngineError> error = std::nullopt) { handlers.ended(error); }
};

class FakeTransport final : public EngineTransport
{
public:
    FakeTransport(std::shared_ptr<FakeEngine> engine, std::optional<EngineError> startError)
        : m_engine(std::move(engine))
        , m_startError(std::move(startError))
    { }

    std::optional<EngineError> start(Handlers handlers) override
    {
        if (m_startError)
            return m_startError;
        m_engine->handlers = std::move(handlers);
        m_started = true;
        return std::nullopt;
    }
    std::optional<EngineError> send(std::string line) override
    {
        if (!m_started || m_engine->stops > 0)
            return EngineError::notRunning();
        if (m_engine->sendError)
            return m_engine->sendError;
        m_engine->sent.push_back(std::move(line));
        return std::nullopt;
    }
    void stop() override { ++m_engine->stops; }

private:
    std::shared_ptr<FakeEngine> m_engine;
    std::optional<EngineError> m_startError;
    bool m_started = false;
};

} // namespace sorvik::test
