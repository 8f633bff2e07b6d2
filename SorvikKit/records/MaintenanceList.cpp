/*
 * Decodes maintenance tasks and the results of running them, and words the sentences shown for a
 * task. The task list, a single run and an optimize result each have their own record, and the
 * last two both carry task outcomes and a list of ids awaiting a restart. fromEngineOutput is the
 * entry point for raw engine text; it checks the enclosing answer before handing the results to
 * the decoders below.
 */
#include "SorvikKit/records/MaintenanceList.h"

#include <algorithm>
#include <cctype>

namespace sorvik {

std::string MaintenanceTask::fixesSentence() const
{
    // The empty test must come first, because back() on an empty string is undefined.
    if (!fixes.empty() && fixes.back() == '.')
        return fixes;
    return fixes + ".";
}

std::optional<std::string> MaintenanceTask::missingToolsSentence() const
{
    if (missingTools.empty())
        return std::nullopt;
    std::string names;
    // The separator depends on the text so far, so the first tool gets none. Tools a and b give
    // "a, b are not installed, so this task can’t run."; a alone takes "is".
    for (const auto &tool : missingTools)
        names += (names.empty() ? "" : ", ") + tool;
    return names + (missingTools.size() == 1 ? " is" : " are") + " not installed, so this task can’t run.";
}

std::optional<std::string> MaintenanceTask::interruptsSentence() const
{
    if (interrupts.empty())
        return std::nullopt;
    std::string text;
    for (std::size_t i = 0; i < interrupts.size(); ++i) {
        // The last item is joined with "and", the ones between with commas: mail, finder and dock
        // give "Mail, finder and dock."
        if (i > 0)
            text += i + 1 == interrupts.size() ? " and " : ", ";
        text += interrupts[i];
    }
    // The text can still be empty if the only entry is an empty string. toupper needs the cast
    // because a negative char, such as a UTF-8 byte where char is signed, is outside its allowed
    // range.
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text + ".";
}

// An empty result covers another schema version, a status of complete or not_found, and output
// that fails to decode, so the caller can't tell these apart. Only DecodeError is caught; other
// exceptions pass through.
std::optional<MaintenanceRun> MaintenanceRun::fromEngineOutput(std::string_view output)
{
    try {
        const json::Json line = json::parse(output);
        json::requireObject(line, "answer");
        const auto schema = json::optional<std::int64_t>(line, "schema_version");
        // A missing version is accepted; only a version that is present and not 5 is turned away.
        if (schema && *schema != 5)
            return std::nullopt;
        // Unknown or missing statuses read as failed, which still carries a result.
        const auto status = json::optional<std::string>(line, "status").value_or("failed");
        if (status == "complete" || status == "not_found")
            return std::nullopt;
        return json::required<MaintenanceRun>(line, "results");
    } catch (const json::DecodeError &) {
        return std::nullopt;
    }
}

bool OptimizeResult::waitsForRestart(std::string_view id) const
{
    // Looks in the result's own restart list, not at the restart flag of a MaintenanceTask, which
    // belongs to the task's description.
    return std::find(restart.begin(), restart.end(), id) != restart.end();
}

void fromJson(const json::Json &j, MaintenanceTask::LastRun &out)
{
    json::requireObject(j, "MaintenanceTask.LastRun");
    out.timeMs = json::required<std::uint64_t>(j, "time_ms");
    out.result = json::required<std::string>(j, "result");
}

void fromJson(const json::Json &j, MaintenanceTask::State &out)
{
    json::requireObject(j, "MaintenanceTask.State");
    // The object has no type tag, so the first key found here decides its type and the order
    // matters: one with both "count" and "on" becomes Snapshots. An index_bytes key also calls for
    // free_bytes. A new state needs a key that none of the earlier branches test for.
    if (j.contains("index_bytes")) {
        out = MaintenanceTask::Mail { json::required<std::uint64_t>(j, "index_bytes"),
                                      json::required<std::uint64_t>(j, "free_bytes") };
    } else if (j.contains("count")) {
        out = MaintenanceTask::Snapshots { json::required<std::uint64_t>(j, "count") };
    } else if (j.contains("on")) {
        out = MaintenanceTask::DsStore { json::required<bool>(j, "on") };
    } else if (j.contains("indexing")) {
        out = MaintenanceTask::Spotlight { json::required<bool>(j, "indexing") };
    } else if (j.contains("old_versions")) {
        out = MaintenanceTask::OldVersions { json::required<std::uint64_t>(j, "old_versions") };
    } else {
        out = MaintenanceTask::None {};
    }
}

void fromJson(const json::Json &j, MaintenanceTask &out)
{
    json::requireObject(j, "MaintenanceTask");
    out.id = json::required<std::string>(j, "id");
    out.title = json::required<std::string>(j, "title");
    out.fixes = json::required<std::string>(j, "fixes");
    out.commands = json::required<std::vector<std::string>>(j, "commands");
    out.admin = json::optionalOr<bool>(j, "admin", false);
    out.interrupts = json::required<std::vector<std::string>>(j, "interrupts");
    out.restart = json::required<bool>(j, "restart");
    out.duration = json::required<std::string>(j, "duration");
    out.optimize = json::required<bool>(j, "optimize");
    // A missing state and a state object with none of the known keys both end as None, so later
    // code can't tell them apart.
    out.state = json::optionalOr<MaintenanceTask::State>(j, "state", MaintenanceTask::None {});
    out.lastRun = json::optional<MaintenanceTask::LastRun>(j, "last_run");
    // A missing list becomes an empty one, for which missingToolsSentence() returns nothing.
    out.missingTools = json::optionalOr<std::vector<std::string>>(j, "missing_tools", {});
}

void fromJson(const json::Json &j, MaintenanceList &out)
{
    json::requireObject(j, "MaintenanceList");
    out.tasks = json::required<std::vector<MaintenanceTask>>(j, "tasks");
}

void fromJson(const json::Json &j, MaintenanceRun &out)
{
    json::requireObject(j, "MaintenanceRun");
    out.tasks = json::required<std::vector<TaskOutcome>>(j, "tasks");
    out.restart = json::required<std::vector<std::string>>(j, "restart");
}

void fromJson(const json::Json &j, OptimizeResult &out)
{
    json::requireObject(j, "OptimizeResult");
    out.freedBytes = json::required<std::uint64_t>(j, "freed_bytes");
    // These stay optional so that an unreported amount is not mistaken for 0 bytes used.
    out.usedBeforeBytes = json::optional<std::uint64_t>(j, "used_before_bytes");
    out.usedAfterBytes = json::optional<std::uint64_t>(j, "used_after_bytes");
    out.items = json::required<std::vector<CleanupResult::Item>>(j, "items");
    out.tasks = json::required<std::vector<TaskOutcome>>(j, "tasks");
    out.restart = json::required<std::vector<std::string>>(j, "restart");
    // Unlike missing_tools above, absence is kept: no value means the answer had no fixes list, an
    // empty vector that the list had no entries.
    out.fixes = json::optional<std::vector<FixOutcome>>(j, "fixes");
}

} // namespace sorvik
