#pragma once
// An engine that cannot be started, for previews of what the app shows when its engine is stopped.

#include "SorvikKit/channel/EngineTransport.h"

#include <string>

namespace sorvik::render {

class RefusingEngine final : public EngineTransport
{
public:
    explicit RefusingEngine(std::string why)
        : m_why(std::move(why))
    { }

    std::optional<EngineError> start(Handlers) override { return EngineError::launchFailed(m_why); }
    std::optional<EngineError> send(std::string) override { return EngineError::notRunning(); }
    void stop() override { }

private:
    std::string m_why;
};

} // namespace sorvik::render
