/*
 * Reads the user's answer from one JSON line, where a line that fails to decode counts as no
 * answer, neither approval nor decline.
 */
#include "shared/approvals/ApprovalAnswer.h"

#include "shared/core/JsonDecode.h"

namespace sorvik {

std::optional<ApprovalAnswer> ApprovalAnswer::fromLine(std::string_view line)
{
    try {
        const json::Json value = json::parse(line);
        json::requireObject(value, "answer");
        if (json::required<std::int64_t>(value, "v") != 1 || json::required<std::string>(value, "type") != "answer")
            return std::nullopt;
        ApprovalAnswer answer;
        answer.approved = json::required<bool>(value, "delete");
        if (answer.approved) {
            // A missing list is read as an empty one, so an approved answer may still name no rows
            // and no tasks.
            answer.rows = json::optionalOr<std::vector<std::int64_t>>(value, "rows", {});
            answer.tasks = json::optionalOr<std::vector<std::string>>(value, "tasks", {});
        }
        return answer;
    } catch (const json::DecodeError &) {
        return std::nullopt;
    }
}

} // namespace sorvik
