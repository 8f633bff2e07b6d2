#pragma once
// The outcome of one maintenance task or checkup fix, as the engine reports it.

#include "shared/core/JsonDecode.h"

#include <array>
#include <optional>
#include <string>

namespace sorvik {

struct TaskOutcome
{
    // Lenient: a result word the app does not know is `other`, and counts as a failure.
    enum class Result { done, unchanged, skipped, failed, other };

    std::string id;
    Result result = Result::other;
    std::optional<std::string> reason;
    std::optional<std::string> detail;

    // The row text of an outcome; a done outcome whose id waits for a restart says so.
    static std::string resultText(Result result, bool waitsForRestart);

    friend bool operator==(const TaskOutcome &, const TaskOutcome &) = default;
};

inline constexpr std::array<json::EnumName<TaskOutcome::Result>, 4> kTaskOutcomeResultNames { {
    { "done", TaskOutcome::Result::done },
    { "unchanged", TaskOutcome::Result::unchanged },
    { "skipped", TaskOutcome::Result::skipped },
    { "failed", TaskOutcome::Result::failed },
} };

inline void fromJson(const json::Json &j, TaskOutcome::Result &out)
{
    out = json::lenientEnum(j, kTaskOutcomeResultNames, TaskOutcome::Result::other);
}

inline void fromJson(const json::Json &j, TaskOutcome &out)
{
    json::requireObject(j, "TaskOutcome");
    out.id = json::required<std::string>(j, "id");
    out.result = json::required<TaskOutcome::Result>(j, "result");
    out.reason = json::optional<std::string>(j, "reason");
    out.detail = json::optional<std::string>(j, "detail");
}

inline std::string TaskOutcome::resultText(Result result, bool waitsForRestart)
{
    switch (result) {
    case Result::done:
        return waitsForRestart ? "Done, finishes when you restart" : "Done";
    case Result::unchanged:
        return "Already fine";
    case Result::skipped:
        return "Skipped";
    case Result::failed:
    case Result::other:
        break;
    }
    return "Failed";
}

} // namespace sorvik
