#pragma once
// The engine transport the app uses: before every start the engine file is checked through the
// descriptor that will run (our own build's bytes, nobody else able to change it), and an engine that
// fails the check is never started; the user is told the app is damaged.

#include "SorvikKit/channel/StdioTransport.h"
#include "shared/process/ExecutableCheck.h"

#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class VerifiedTransport final : public EngineTransport
{
public:
    // Runs executable with arguments once it passes rules (see BuiltEngine::rulesFor for the app's).
    VerifiedTransport(std::string executable, ExecutableCheck::Rules rules,
                      std::vector<std::string> arguments = { "serve" });

    std::optional<EngineError> start(Handlers handlers) override;
    std::optional<EngineError> send(std::string line) override { return m_transport.send(std::move(line)); }
    void stop() override { m_transport.stop(); }

    const std::string &executable() const { return m_executable; }
    // The engine's process id once started, else -1.
    int pid() const { return m_transport.pid(); }

    // "Disk Sorvik is damaged. Download it again from <our site>." for the engine at executable; an
    // engine the package manager installed (under /usr, not /usr/local) is reinstalled with it instead.
    static std::string damagedMessage(std::string_view executable = {});

private:
    std::optional<EngineError> verify(int fd);

    const std::string m_executable;
    const ExecutableCheck::Rules m_rules;
    bool m_checked = false;
    StdioTransport m_transport;
};

} // namespace sorvik
