#pragma once
// An engine for previews: starts at once, answers each command it has an answer for with those lines
// (progress lines, then usually the final line; the request's id filled in), and leaves every other
// request running, as a long scan would. An answer under "<command> <first argument>" is the answer of
// that form of the command only.

#include "SorvikKit/channel/EngineTransport.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace sorvik::render {

class FixtureEngine final : public EngineTransport
{
public:
    // command (or command and first argument) → its lines as JSON text, one per line of the text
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
