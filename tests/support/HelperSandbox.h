#pragma once
// The helper's test build with stand-ins around it: a pkcheck that logs each call, waits while a "hold"
// file exists in its folder and exits with the status the test wrote into its "answer" file (0 when
// none), and an engine script checked against its own hash that behaves as the test's body says. The
// test program itself plays the app.

#include "shared/ipc/UnixSocket.h"
#include "tests/support/FakeScript.h"
#include "tests/support/HelperDaemon.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace sorvik::test {

class HelperSandbox
{
public:
    // Prints one line naming its arguments, environment and working folder, after waiting while a
    // "hold" file exists in its folder; its pid is in the folder's "pid" file.
    static constexpr const char *kEchoEngine = "echo $$ > @DIR@/pid\n"
                                               "while [ -e @DIR@/hold ]; do sleep 0.05; done\n"
                                               "printf '{\"args\":\"%s\",\"env\":\"%s\",\"pwd\":\"%s\"}\\n' \"$*\" "
                                               "\"$(env | sort | tr '\\n' ' ')\" \"$(pwd)\"";

    explicit HelperSandbox(std::string program, std::string engineBody = kEchoEngine);

    TempDir folder;
    FakeScript pkcheck;
    FakeScript engine;

    // Starts the daemon as the app's helper with these options added; check isListening().
    std::unique_ptr<HelperDaemon> start(std::vector<std::string> options = {}) const;
    // As systemd does it: the socket listens from now on, and the daemon started later takes it over
    // and accepts the connections that wait for it. Invalid when the socket cannot be made.
    UnixSocket listenForActivation() const;
    std::unique_ptr<HelperDaemon> startActivated(const UnixSocket &listening,
                                                 std::vector<std::string> options = {}) const;
    std::vector<std::string> baseOptions() const;

    void answer(int pkcheckStatus) const;
    // Makes the stand-in wait (pkcheck or engine) until release().
    static void hold(const FakeScript &script);
    static void release(const FakeScript &script);
    // One line per pkcheck call: its arguments.
    std::vector<std::string> pkcheckCalls() const;

private:
    std::string m_program;
};

// This test program's own file: the "app" the sandboxed helper serves.
std::string thisProgram();

} // namespace sorvik::test
