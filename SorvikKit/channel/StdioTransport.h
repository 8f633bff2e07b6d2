#pragma once
// The engine as a child process over its standard streams: request lines go to its input, its output
// is cut into lines on the `sorvik-out` thread, its error stream goes to the log on `sorvik-log`.
// Lines are written without blocking the caller; a `sorvik-in` thread finishes what the pipe could not
// take at once. Stopping closes the input and sends SIGTERM if the process is still there 3 s later,
// SIGKILL if it is there 3 s after that.

#include "SorvikKit/channel/EngineTransport.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class StdioTransport final : public EngineTransport
{
public:
    // Checks the engine through the open descriptor that will be run; an error refuses the launch.
    // The same descriptor is then executed (through /proc/self/fd), so the file cannot be swapped between
    // check and launch. The engine must then be a binary, not a script: the descriptor is close-on-exec.
    // It is called before anything else is set up: when it was not called, the file could not be opened.
    using Verifier = std::function<std::optional<EngineError>(int fd)>;

    struct Options
    {
        // Absent: the engine inherits our environment; present: exactly these variables.
        std::optional<std::map<std::string, std::string>> environment;
        Verifier verify;
        std::chrono::milliseconds terminateDelay { 3000 };
        std::size_t maxLineBytes = std::size_t(256) << 20;
    };

    StdioTransport(std::string executable, std::vector<std::string> arguments, Options options);
    StdioTransport(std::string executable, std::vector<std::string> arguments)
        : StdioTransport(std::move(executable), std::move(arguments), Options {})
    { }
    ~StdioTransport() override;

    StdioTransport(const StdioTransport &) = delete;
    StdioTransport &operator=(const StdioTransport &) = delete;

    std::optional<EngineError> start(Handlers handlers) override;
    std::optional<EngineError> send(std::string line) override;
    void stop() override;

    // The child's process id once launched, else -1.
    int pid() const;

    struct Shared;

private:
    std::string m_executable;
    std::vector<std::string> m_arguments;
    Options m_options;
    std::shared_ptr<Shared> m_shared;
};

} // namespace sorvik
