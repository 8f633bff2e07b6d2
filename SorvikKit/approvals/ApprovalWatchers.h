#pragma once
// The threads that go on reading a server's connections once they are handed out
// (ApprovalConnection::watch), so that stopping the server can end them and wait until none of them can
// post to its executor any more.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace sorvik {

class ApprovalConnection;

class ApprovalWatchers
{
public:
    // Counts a reader about to start on connection; false once stopped, and no reader may start then.
    bool enter(const std::shared_ptr<ApprovalConnection> &connection);
    // The last thing a reader does.
    void leave();
    // Closes every watched connection and waits until each reader has left. Later enters fail.
    void stop();

private:
    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::vector<std::weak_ptr<ApprovalConnection>> m_connections;
    std::size_t m_running = 0;
    bool m_stopped = false;
};

} // namespace sorvik
