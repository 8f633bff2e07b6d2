/*
 * Turns the outcome of a deletion into a short text for the user, and to and from the JSON body of
 * a done message; both JSON functions use the same four keys, so renaming one means changing both.
 */
#include "shared/approvals/ApprovalOutcome.h"

#include "shared/text/CountText.h"

namespace sorvik {

std::string ApprovalOutcome::summary(const NumberTexts &texts) const
{
    std::string text = "Freed " + texts.bytes(freedBytes) + ".";
    const auto counted = [](std::int64_t count, std::string_view one, std::string_view other) {
        return std::to_string(count) + " " +
            std::string(CountText::noun(static_cast<std::uint64_t>(count), one, other));
    };
    // Zero adds no sentence, and neither does a negative count, which the decoder accepts, so the
    // cast to unsigned in counted only meets positive values.
    if (notDeleted > 0)
        text += " " + counted(notDeleted, "item", "items") + " stayed; the result says why.";
    if (failedTasks > 0)
        text += " " + counted(failedTasks, "task", "tasks") + " failed.";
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
