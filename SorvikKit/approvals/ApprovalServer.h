#pragma once
// The application's per-user approval socket: an engine run from a terminal or by an agent connects, asks
// to delete things, and waits for the user's answer. The server claims the socket, accepts connections
// on a thread of its own, reads each first line with a time limit, and hands every connection that asked
// to the handler on the given executor (the main thread in the application).

#include "SorvikKit/approvals/ApprovalConnection.h"
#include "shared/core/Executor.h"
#include "shared/core/Environment.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>

namespace sorvik {

class ApprovalServer
{
public:
    struct Options
    {
        // How long a new connection may take to send its first line.
        std::chrono::milliseconds firstLineTimeout { 10'000 };
        // Connections still owing their first line; further ones are closed at once.
        std::size_t maxWaiting = 16;
        std::size_t lineLimit = ApprovalConnection::kLineLimit;
    };
    using Handler = std::function<void(std::shared_ptr<ApprovalConnection>)>;

    static std::optional<std::string> dataDirectory(const Environment &environment);
    static std::optional<std::string> temporaryDirectory(const Environment &environment);
    static std::optional<std::string> socketPath(const std::string &dataDirectory, const Environment &environment);
    // True when some process accepts connections on path.
    static bool isListening(const std::string &path);

    ApprovalServer(std::string path, Executor &handlerExecutor, Options options);
    ApprovalServer(std::string path, Executor &handlerExecutor)
        : ApprovalServer(std::move(path), handlerExecutor, Options {})
    { }
    // Stops listening and waits for the first-line readers, so nothing is posted after it returns.
    ~ApprovalServer();
    ApprovalServer(const ApprovalServer &) = delete;
    ApprovalServer &operator=(const ApprovalServer &) = delete;

    // Claims the socket and starts accepting; false when the path is too long, another process listens
    // there, this server was started or stopped before, or the socket cannot be set up. Returns once the
    // accepting thread runs.
    bool start(Handler handler);
    // Stops accepting, removes the socket file (but only the one this server bound), ends the connections
    // handed out and waits for their readers, so nothing is posted after it returns. Safe to repeat, and
    // from any thread: a stop during start() waits for it and then stops.
    void stop();

    const std::string &path() const { return m_path; }
    bool isRunning() const;

private:
    struct Waiting;

    bool bindAndListen();
    void acceptLoop(int listener, std::promise<void> *running);
    void admit(int fd);
    static void readFirstLine(std::shared_ptr<Waiting> waiting, int fd, Executor &executor, Options options);

    const std::string m_path;
    Executor &m_executor;
    const Options m_options;

    std::mutex m_lifecycle; // held through start() and stop()
    mutable std::mutex m_lock;
    int m_listener = -1;
    bool m_started = false;
    bool m_stopped = false;
    // The socket file we bound, so stop() never removes a file another instance put there since.
    dev_t m_fileDevice = 0;
    ino_t m_fileInode = 0;
    std::thread m_acceptThread;
    std::shared_ptr<Waiting> m_waiting;
    std::shared_ptr<ApprovalWatchers> m_watchers;
};

} // namespace sorvik
