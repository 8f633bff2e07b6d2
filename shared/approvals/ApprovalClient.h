#pragma once
// The engine's end of an approval connection: connect to the application's socket, send the ask, wait
// for the user's answer, report the outcome with done lines, then close. Plain C++ so the engine and the
// test peer share it.

#include "shared/approvals/ApprovalAnswer.h"
#include "shared/approvals/ApprovalOutcome.h"
#include "shared/approvals/ApprovalRequest.h"
#include "shared/ipc/LineReader.h"
#include "shared/ipc/UnixSocket.h"

#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

class ApprovalClient
{
public:
    using Deadline = LineReader::Deadline;
    static constexpr std::size_t kLineLimit = 32 * 1024 * 1024;

    // Connects to path; none when nothing listens there or the listener runs as another user.
    static std::optional<ApprovalClient> connect(std::string_view path);

    // Sends an ask line for request; false when the application is gone.
    bool ask(const ApprovalRequest &request);
    // The application's answer; none when the connection ended, the deadline passed, or the line was
    // not a readable answer.
    std::optional<ApprovalAnswer> readAnswer(std::optional<Deadline> deadline = std::nullopt);
    // Reports how the approved work ended.
    bool done(const ApprovalOutcome &outcome);
    // Ends the conversation from this side; the application sees the end of input.
    void finish();

    // Raw access, for callers that speak the protocol themselves.
    bool send(std::string_view bytes) { return m_socket.sendAll(bytes); }
    std::optional<std::string> readLine(std::optional<Deadline> deadline = std::nullopt)
    {
        return m_reader.readLine(deadline);
    }
    // True once the application has closed its side (all further input is skipped); false when the
    // deadline passed first.
    bool waitForEnd(Deadline deadline);

    int fd() const { return m_socket.fd(); }

private:
    explicit ApprovalClient(UnixSocket socket)
        : m_socket(std::move(socket))
        , m_reader(m_socket.fd(), kLineLimit)
    { }

    UnixSocket m_socket;
    LineReader m_reader;
};

} // namespace sorvik
