#pragma once
// One engine connection on the approval socket whose first line was an ask: the request, the engine's
// process, the reply channel for the user's answer, and the stream of done reports that follow it.

#include "SorvikKit/approvals/ApprovalWatchers.h"
#include "shared/approvals/ApprovalOutcome.h"
#include "shared/approvals/ApprovalRequest.h"
#include "shared/core/Executor.h"
#include "shared/ipc/LineReader.h"
#include "shared/ipc/UnixSocket.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace sorvik {

class ApprovalConnection : public std::enable_shared_from_this<ApprovalConnection>
{
public:
    // The largest line an engine may send, so a client without line feeds cannot fill memory. The largest
    // real request is the ask of `sorvik clean PATH...` with a command line as long as the kernel passes,
    // one row per path. Measured with the shortest paths of a real system (420,000 files), 2 MiB of
    // arguments (the limit under the usual 8 MiB stack) make a 7.2 MiB line, and 6 MiB (the most the
    // kernel passes under any stack limit) an 18.7 MiB one; paths of usual lengths make two thirds of
    // that. A longer ask (a selection file can name more) is refused, and the engine deletes nothing.
    // Done lines are a few hundred bytes.
    static constexpr std::size_t kLineLimit = 20 * 1024 * 1024;

    // What reading the connection reports: an outcome per done line, then ended exactly once.
    struct Event
    {
        enum class Kind { outcome, ended };
        Kind kind = Kind::ended;
        ApprovalOutcome outcome;

        bool operator==(const Event &) const = default;
        static Event ended() { return {}; }
        static Event of(const ApprovalOutcome &outcome) { return { Kind::outcome, outcome }; }
    };
    using EventHandler = std::function<void(const Event &)>;

    // Reads the first line and keeps the socket when it is an ask. Otherwise (end of input, read error,
    // over-long line, deadline passed, anything but an ask) gives none and leaves the socket with the
    // caller, which closes it. A server passes its watchers, so that its stop() ends the connection's reader.
    static std::shared_ptr<ApprovalConnection> open(UnixSocket &socket,
                                                    std::optional<LineReader::Deadline> firstLineDeadline,
                                                    std::size_t lineLimit = kLineLimit,
                                                    std::shared_ptr<ApprovalWatchers> watchers = nullptr);

    ~ApprovalConnection();
    ApprovalConnection(const ApprovalConnection &) = delete;
    ApprovalConnection &operator=(const ApprovalConnection &) = delete;

    const ApprovalRequest &request() const { return m_request; }
    // The engine's process id; 0 when the system did not tell.
    pid_t peerPID() const { return m_peerPID; }

    // Blocks until the input ends, calling handler on this thread for each readable done line in
    // arrival order, then with ended once. Other lines are skipped. Not to be run on two threads at once.
    void readEvents(const EventHandler &handler);
    // Runs readEvents on a thread of its own (call it once) and posts each event to executor. The thread keeps the
    // connection alive until ended has been posted. Once its server has stopped, the connection is closed
    // and ended is posted at once.
    void watch(Executor &executor, EventHandler handler);

    // Writes the answer line; nothing after close(). A failed write is left silent: the engine sees it as
    // a closed connection. Any thread.
    void reply(std::string_view bytes);
    // Ends the conversation; a running readEvents reports ended. Any thread, any number of times.
    void close();
    bool isClosed() const;

private:
    ApprovalConnection(UnixSocket socket, ApprovalRequest request, pid_t peerPID, LineReader reader,
                       std::shared_ptr<ApprovalWatchers> watchers);

    UnixSocket m_socket;
    ApprovalRequest m_request;
    pid_t m_peerPID = 0;
    LineReader m_reader;
    mutable std::mutex m_lock;
    bool m_isClosed = false;
    std::mutex m_sendLock; // keeps replies from two threads whole
    std::shared_ptr<ApprovalWatchers> m_watchers;
    std::thread m_watcher;
};

} // namespace sorvik
