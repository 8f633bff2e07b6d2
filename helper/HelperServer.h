#pragma once
// The helper's accept loop and connections. A caller that is not the app is closed as it is accepted;
// the others are served on a thread each: a first request within 10 s, lines of at most 64 KiB, the
// caller held at every request to what it was when accepted, versions answered at once and runs passed
// through the gate. Each user has 8 places, so one user's callers never take another's; further
// connections are closed. serve() returns when the helper has been idle for its idle time.

#include "helper/Activity.h"
#include "helper/CallerCheck.h"
#include "shared/core/Log.h"
#include "shared/core/WorkerThreads.h"
#include "shared/helper/HelperRequests.h"
#include "shared/ipc/UnixSocket.h"

#include <atomic>
#include <memory>
#include <string>

namespace sorvik {

class HelperServer
{
public:
    HelperServer(UnixSocket listening, HelperRequests &requests, const CallerCheck &callers, Activity &activity,
                 const Log &log);
    ~HelperServer();
    HelperServer(const HelperServer &) = delete;
    HelperServer &operator=(const HelperServer &) = delete;

    // The exit status of the process.
    int serve();

private:
    struct Connection
    {
        UnixSocket socket;
        CallerCheck::Peer peer;
        std::atomic<bool> finished { false };
    };

    void accept();
    bool hasPlaceFor(uid_t uid);
    void serveConnection(Connection &connection);
    std::string answer(const std::string &line, const Connection &connection, bool &counted);
    std::string runTask(const std::string &task, const HelperRequests::Caller &caller);
    void closeAll();

    UnixSocket m_listening;
    HelperRequests &m_requests;
    const CallerCheck &m_callers;
    Activity &m_activity;
    const Log &m_log;
    WorkerThreads<Connection> m_connections;
};

} // namespace sorvik
