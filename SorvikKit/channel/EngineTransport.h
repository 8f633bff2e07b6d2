#pragma once
// How the client reaches an engine: start it and receive its output lines, send one line, stop it.
// One transport serves one launch; the client makes a new one for every start.

#include "SorvikKit/channel/EngineError.h"

#include <functional>
#include <optional>
#include <string>

namespace sorvik {

class EngineTransport
{
public:
    struct Handlers
    {
        // Each output line without its line feed, in order, from a reading thread.
        std::function<void(std::string line)> line;
        // Called once after the last line: none for a clean exit (status 0), else why the engine ended.
        std::function<void(std::optional<EngineError> error)> ended;
    };

    virtual ~EngineTransport() = default;

    // Launches the engine; an error means nothing was started and no handler will be called.
    virtual std::optional<EngineError> start(Handlers handlers) = 0;
    // Queues one line (a line feed is appended) without blocking. Fails with notRunning before start or
    // after stop, and with the system's error when the engine is already gone.
    virtual std::optional<EngineError> send(std::string line) = 0;
    // Closes the engine's input and makes sure it ends; returns at once.
    virtual void stop() = 0;
};

} // namespace sorvik
