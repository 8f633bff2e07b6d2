#pragma once
// Plays `sorvik serve` behind a real EngineClient, for store tests on a ManualExecutor. It records every
// request the client writes, answers the commands the test scripted (final lines, usually the fixtures of
// tests/fixtures/engine, with their id filled in), and leaves every other request waiting until the test
// answers it, sends progress for it, lets it time out, or crashes the engine.

#include "SorvikKit/channel/EngineClient.h"
#include "shared/core/JsonDecode.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvik::test {

class ScriptedEngine
{
public:
    struct Request
    {
        std::uint64_t id = 0;
        std::vector<std::string> args;
        bool cancelled = false; // the client sent a cancel line for it
        bool answered = false;

        const std::string &command() const { return args.front(); }
    };

    // The client runs on executor; answers reach the stores once the test runs it.
    explicit ScriptedEngine(Executor &executor);
    ~ScriptedEngine();
    ScriptedEngine(const ScriptedEngine &) = delete;
    ScriptedEngine &operator=(const ScriptedEngine &) = delete;

    EngineClient &client() { return *m_client; }
    // Makes transports to this engine, for a client built elsewhere (the app model makes its own).
    EngineClient::TransportFactory transports();
    // How many times a client started this engine.
    int starts() const { return m_starts; }

    // Answers every later request of the command with this final line, after these progress lines.
    void script(const std::string &command, json::Json finalLine, std::vector<json::Json> progress = {});
    // Answers the next request of the command only; one-shot answers go before a standing one, in order.
    void scriptOnce(const std::string &command, json::Json finalLine, std::vector<json::Json> progress = {});
    // Drops the command's scripts: its requests wait for the test again.
    void hold(const std::string &command);

    // Every request so far, oldest first.
    const std::vector<Request> &requests() const { return m_requests; }
    std::vector<std::vector<std::string>> sentArgs() const;
    std::size_t count(const std::string &command) const;
    // The latest request of the command (the test fails when there is none).
    Request last(const std::string &command) const;
    // Requests that have no final line yet.
    std::vector<Request> waiting() const;

    // event: the phase and counters, e.g. {{"phase", "walking"}, {"files_seen", 10}}.
    void progress(const Request &request, json::Json event);
    void answer(const Request &request, json::Json finalLine);
    // A final line of the request's command with only a status and, when given, one error.
    void finish(const Request &request, const std::string &status, std::optional<std::string> errorMessage = {});
    // The engine's output ends: every waiting request fails with `exited(status)`, later ones with notRunning.
    void crash(int status = 1);
    // The engine's next start fails with this error.
    void failNextStart(EngineError error) { m_startError = std::move(error); }

    // A final line with the head fields only.
    static json::Json line(const std::string &command, const std::string &status,
                           std::optional<std::string> errorMessage = {});

private:
    struct Script
    {
        json::Json finalLine;
        std::vector<json::Json> progress;
    };
    class Transport;

    static json::Json asProgress(json::Json event);
    void received(const std::string &text);
    void write(json::Json line, std::uint64_t id);
    Request &find(std::uint64_t id);

    std::vector<Request> m_requests;
    std::map<std::string, Script> m_standing;
    std::map<std::string, std::deque<Script>> m_once;
    std::optional<EngineError> m_startError;
    EngineTransport::Handlers m_handlers; // of the current launch
    bool m_running = false;
    int m_starts = 0;
    std::unique_ptr<EngineClient> m_client;
};

} // namespace sorvik::test
