#pragma once
// The user's answer to an ask, as the engine reads it back: approved or declined, and what was approved.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct ApprovalAnswer
{
    bool approved = false;
    // Positions in the ask's rows, ascending; empty when declined.
    std::vector<std::int64_t> rows;
    // Ids of the approved tasks, in the ask's order; empty when declined.
    std::vector<std::string> tasks;

    bool operator==(const ApprovalAnswer &) const = default;

    // Reads one line (without its line feed); none unless it is an "answer" of version 1 with a boolean
    // "delete". A decline carries no rows or tasks, whatever the line holds.
    static std::optional<ApprovalAnswer> fromLine(std::string_view line);
};

} // namespace sorvik
