#pragma once
// One line of an approval connection as the application reads it ("ask" or "done"), and the writers of
// every line of the conversation: the application's answer, and the engine's ask and done lines.

#include "shared/approvals/ApprovalOutcome.h"
#include "shared/approvals/ApprovalRequest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sorvik {

struct ApprovalMessage
{
    std::variant<ApprovalRequest, ApprovalOutcome> body;

    bool operator==(const ApprovalMessage &) const = default;

    const ApprovalRequest *ask() const { return std::get_if<ApprovalRequest>(&body); }
    const ApprovalOutcome *done() const { return std::get_if<ApprovalOutcome>(&body); }

    // Reads one line (without its line feed). None unless it is a readable "ask" or "done" of version 1;
    // never fails otherwise.
    static std::optional<ApprovalMessage> fromLine(std::string_view line);

    // The complete answer line, line feed included. No rows means the user declined; tasks are then left
    // out too. Keys are sorted and slashes escaped, so the same answer is always the same bytes.
    static std::string answer(const std::optional<std::vector<std::int64_t>> &rows,
                              const std::vector<std::string> &tasks);

    // The engine's lines, line feed included.
    static std::string askLine(const ApprovalRequest &request);
    static std::string doneLine(const ApprovalOutcome &outcome);
};

} // namespace sorvik
