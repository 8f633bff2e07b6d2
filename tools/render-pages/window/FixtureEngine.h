#pragma once
// An engine for previews: starts at once, answers each command it has an answer for with that final line
// (the request's id filled in), and leaves every other request running, as a long scan would.

#include "SorvikKit/channel/EngineTransport.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace sorvik::render {

class FixtureEngine final : public EngineTransport
{
public:
    // command → its final line as JSON text
    using Answers = std::map<std::string, std::string>;

    explicit FixtureEngine(Answers answers)
        : m_answers(std::move(answers))
    { }

    std::optional<EngineError> start(Handlers handlers) override;
    std::optional<EngineError> send(std::string line) override;
    void stop() override;

private:
    Answers m_answers;
    std::mutex m_mutex;
    Handlers m_handlers;
    bool m_running = false;
};

} // namespace sorvik::render
