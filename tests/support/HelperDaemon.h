#pragma once
// The test build of the privileged helper, started on a socket in a folder of the test's, with its log
// kept in a file there. Stopped (SIGTERM, then SIGKILL) when the object goes away. Started as systemd
// starts it, it takes a socket that already listens, so connections made before it ran are accepted late.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sorvik::test {

class HelperDaemon
{
public:
    // program: the test build; options: its options besides --socket. Waits until it listens.
    HelperDaemon(const std::string &program, const std::filesystem::path &folder, std::vector<std::string> options);
    // The socket listening at socketPath(folder) is handed over on descriptor 3 with LISTEN_PID and LISTEN_FDS.
    HelperDaemon(const std::string &program, const std::filesystem::path &folder, std::vector<std::string> options,
                 int activatedSocket);

    static std::string socketPath(const std::filesystem::path &folder);
    ~HelperDaemon();
    HelperDaemon(const HelperDaemon &) = delete;
    HelperDaemon &operator=(const HelperDaemon &) = delete;

    bool isListening() const { return m_listening; }
    const std::string &socketPath() const { return m_socketPath; }
    pid_t pid() const { return m_pid; }

    // What it logged so far.
    std::string log() const;
    // Waits until the log holds text.
    bool waitForLog(const std::string &text) const;
    // Its exit status once it ended by itself; none when it still runs at the end of the wait.
    std::optional<int> waitForExit(std::chrono::milliseconds limit);

private:
    std::string m_socketPath;
    std::string m_logPath;
    pid_t m_pid = -1;
    bool m_listening = false;
};

} // namespace sorvik::test
