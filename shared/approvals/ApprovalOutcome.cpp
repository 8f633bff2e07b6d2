#include "shared/approvals/ApprovalOutcome.h"

namespace sorvik {

std::string ApprovalOutcome::summary(const NumberTexts &texts) const
{
    std::string text = "Freed " + texts.bytes(freedBytes) + ".";
    if (notDeleted == 1)
        text += " 1 item stayed; the result says why.";
    else if (notDeleted > 1)
        text += " " + std::to_string(notDeleted) + " items stayed; the result says why.";
    if (failedTasks == 1)
        text += " 1 task failed.";
    else if (failedTasks > 1)
        text += " " + std::to_string(failedTasks) + " tasks failed.";
    return text;
}

void fromJson(const json::Json &value, ApprovalOutcome &out)
{
    json::requireObject(value, "ApprovalOutcome");
    out.freedBytes = json::optionalOr<std::uint64_t>(value, "freed_bytes", 0);
    out.notDeleted = json::optionalOr<std::int64_t>(value, "not_deleted", 0);
    out.failedTasks = json::optionalOr<std::int64_t>(value, "failed_tasks", 0);
    out.declined = json::optionalOr<bool>(value, "declined", false);
}

json::Json toJson(const ApprovalOutcome &outcome)
{
    return { { "freed_bytes", outcome.freedBytes },
             { "not_deleted", outcome.notDeleted },
             { "failed_tasks", outcome.failedTasks },
             { "declined", outcome.declined } };
}

} // namespace sorvik
