// `maintain` (task list, or one task with --yes), `optimize --check` (the checkup) and `optimize <ids>`
// (fixes and user-level tasks).
#include "engine/clean/Exclusions.h"
#include "engine/clean/TrashFolders.h"
#include "engine/core/CommandTable.h"
#include "engine/core/TerminalText.h"
#include "engine/scan/Volumes.h"
#include "engine/upkeep/MaintenanceTasks.h"
#include "engine/upkeep/SystemCheckup.h"
#include "shared/core/Clock.h"
#include "shared/helper/PrivilegedHelper.h"

#include <map>
#include <unistd.h>

namespace sorvik::engine {

namespace {

// Both commands build their tasks here, so they share the same record files, time limit and tool
// lookup. The ten minutes apply to each tool call, not to a whole task, so a task with two
// commands may take up to twenty.
MaintenanceTasks makeTasks(const CommandContext &ctx)
{
    // The effective user decides where runs are recorded: root writes the system file, another
    // user writes the one in the data directory.
    const bool root = ::geteuid() == 0;
    return MaintenanceTasks(
        MaintenanceTasks::defaultLastRunFiles(ctx.dataDir(), root),
        [](const std::vector<std::string> &argv) { return runTool(argv, std::chrono::minutes(10)); },
        [](const std::string &program, bool admin) {
            // An administrator task runs as root through the helper, which finds tools on its own path.
            return toolExists(program, admin ? PrivilegedHelper::kEngineSearchPath : nullptr);
        });
}

SystemCheckup makeCheckup(const CommandContext &ctx)
{
    const Exclusions::List excluded = Exclusions(ctx.dataDir()).load();
    // The values are given by position, so their order must match what SystemCheckup expects.
    return SystemCheckup(
        { ctx.home(), TrashFolders::find(ctx), ctx.xdgCacheHome(), "/proc", "/", excluded.paths, excluded.lost });
}

// Empty when the capacity of "/" cannot be read, so that optimize leaves the figure out instead of
// reporting 0. It covers the root file system alone, not the sum over the startup drive.
std::optional<std::uint64_t> usedBytes()
{
    const auto capacity = Volumes::capacity("/");
    return capacity ? std::optional<std::uint64_t>(capacity->usedBytes) : std::nullopt;
}

// The checks for the terminal: each with what was found, and the fix to run where there is one.
std::string checkupText(const Json &results, std::size_t width)
{
    static const std::map<std::string, std::string> groups = { { "worth_fixing", "worth fixing" },
                                                               { "good_to_know", "good to know" },
                                                               { "fine", "fine" },
                                                               { "not_checked", "not checked" } };
    std::vector<std::vector<std::string>> rows;
    // results must hold "checks", because [] on a const Json does not add a missing key. The
    // fields of a check may be missing and then read as empty text.
    for (const auto &check : results["checks"]) {
        const std::string group = check.value("group", std::string());
        const auto word = groups.find(group);
        std::string evidence = check.value("evidence", std::string());
        // The command shown carries --yes because optimize refuses a fix run by hand without it.
        if (check.contains("fix"))
            evidence += " Fix: sorvik optimize " + check["fix"].get<std::string>() + " --yes";
        // A group that the map does not know is shown by its id, so the check still appears.
        rows.push_back({ word == groups.end() ? group : word->second, check.value("title", std::string()), evidence });
    }
    return TerminalText::listing("Checkup:", std::move(rows), width);
}

// What each fix and task did, one line each with why where there is a reason, so that one left alone
// (excluded, skipped, without its tool) does not read as done.
std::string outcomeText(std::initializer_list<const Json *> lists)
{
    // Gives lines such as "fonts: done" or "dns: skipped (This task needs administrator rights.)".
    // The newline goes before each line but the first, so several lists join without a gap. The
    // lists come as pointers because an initializer list of Json values would copy them.
    std::string said;
    for (const Json *list : lists) {
        for (const auto &run : *list) {
            said +=
                (said.empty() ? "" : "\n") + run.value("id", std::string()) + ": " + run.value("result", std::string());
            // The detail may quote a tool's last line of output, so it is escaped before it
            // reaches the terminal.
            if (run.contains("detail") && run["detail"].is_string())
                said += " (" + TerminalText::escaped(run["detail"].get<std::string>()) + ")";
        }
    }
    return said;
}

Answer maintain(CommandContext &ctx)
{
    // No operands means the list is wanted, which changes nothing and so comes before the --yes
    // test.
    const auto ids = ctx.operands({});
    if (ids.empty()) {
        Answer a = Answer::ok({ { "tasks", makeTasks(ctx).list() } });
        std::string text;
        for (const auto &t : MaintenanceTasks::tasks())
            text += t.id + (t.admin ? " (administrator)" : "") + ": " + t.title + "\n";
        a.humanText = text;
        return a;
    }
    if (!ctx.hasFlag("--yes"))
        return Answer::failed("confirmation_required", "Add --yes to run " + ids.front() + ".", 2);

    const MaintenanceTasks tasks = makeTasks(ctx);
    Json outcomes = Json::array();
    bool anyFailed = false;
    for (const auto &id : ids) {
        const auto *task = MaintenanceTasks::find(id);
        // Starts as failed with no reason; each branch below fills in or replaces it. One task
        // that fails does not stop those after it.
        TaskOutcome outcome { id, "failed", std::nullopt, std::nullopt };
        if (!task) {
            outcome.reason = "unknown_task";
            outcome.detail = "There is no maintenance task called \"" + id + "\".";
        } else if (task->admin && ::geteuid() != 0) {
            outcome.result = "skipped";
            outcome.reason = "needs_admin";
            outcome.detail =
                "This task needs administrator rights: run it from Disk Sorvik, or with: sudo sorvik maintain " + id;
        } else {
            ctx.progress("maintaining", { { "task", id } });
            outcome = tasks.run(*task, nowUnixMs());
        }
        // Skipped counts as a failure here because a task that was asked for did not run.
        // "unchanged", which run() gives when none of the task's tools is installed, does not
        // count.
        anyFailed = anyFailed || outcome.result == "failed" || outcome.result == "skipped";
        outcomes.push_back(outcome.toJson());
    }
    Answer a = Answer::ok({ { "tasks", outcomes }, { "restart", Json::array() } });
    a.humanText = outcomeText({ &outcomes });
    if (anyFailed) {
        // The status follows the number of ids asked for: one id that failed or was skipped gives
        // "failed", two or more give "partial".
        a.status = ids.size() > 1 ? "partial" : "failed";
        a.exitCode = 1;
    }
    return a;
}

Answer optimize(CommandContext &ctx)
{
    const SystemCheckup checkup = makeCheckup(ctx);
    // --check returns before the ids are read, so ids given along with it are not run.
    if (ctx.hasFlag("--check")) {
        Answer a = Answer::ok(checkup.check(nowUnixMs()));
        a.humanText = checkupText(a.payload["results"], ctx.terminalWidth);
        return a;
    }

    const auto ids = ctx.operands({});
    if (ids.empty())
        return Answer::failed("usage", "optimize needs --check or the ids of fixes and tasks to run.", 2);
    // Fixes delete (the thumbnail cache): run by hand they need --yes; the app asked its user already.
    if (!ctx.fromApp && !ctx.hasFlag("--yes"))
        return Answer::failed("confirmation_required", "Add --yes to run " + ids.front() + ".", 2);

    const MaintenanceTasks tasks = makeTasks(ctx);
    // Must be read before the first fix runs, since the second reading after the loop is meant to
    // be compared with it.
    const auto usedBefore = usedBytes();
    Json items = Json::array(), outcomes = Json::array(), fixes = Json::array();
    std::uint64_t freed = 0;
    std::uint64_t done = 0;
    bool cancelled = false, anyFailed = false;
    for (const auto &id : ids) {
        // Cancelling is looked at between ids: the one under way finishes, later ones do not
        // start, and what was done is still reported.
        if (ctx.cancelled()) {
            cancelled = true;
            break;
        }
        // done counts the ids already dealt with, so three ids report 0, 1 and 2 of 3.
        ctx.progress("maintaining", { { "task", id }, { "tasks_done", done }, { "tasks_total", ids.size() } });
        // An id is tried as a fix first and looked up as a task when fix() returns nothing. items
        // and freed are handed over to be added to; nothing else in this loop writes them.
        if (auto fix = checkup.fix(id, items, freed)) {
            // The result has to be read before the fix is moved into the list.
            anyFailed = anyFailed || (*fix)["result"] == "failed";
            fixes.push_back(std::move(*fix));
        } else if (const auto *task = MaintenanceTasks::find(id); task && !task->admin) {
            const TaskOutcome outcome = tasks.run(*task, nowUnixMs());
            anyFailed = anyFailed || outcome.result == "failed";
            outcomes.push_back(outcome.toJson());
        } else {
            // Administrator tasks go through the privileged helper, one at a time, never through here.
            TaskOutcome outcome { id, "skipped", std::string(task ? "needs_admin" : "unknown_task"), std::nullopt };
            // task is still in scope from the condition above. If it is set here, it is an
            // administrator task: "dns" gives needs_admin, even for root, and an id not in the
            // table gives unknown_task.
            outcome.detail =
                task ? "This task needs administrator rights." : "Nothing called \"" + id + "\" can be run.";
            anyFailed = true;
            outcomes.push_back(outcome.toJson());
        }
        ++done;
    }
    // Fixes are listed before tasks, whatever order the ids were given in.
    const std::string said = outcomeText({ &fixes, &outcomes });
    Json results = { { "freed_bytes", freed },
                     { "items", items },
                     { "tasks", outcomes },
                     { "restart", Json::array() },
                     { "fixes", fixes } };
    if (usedBefore)
        results["used_before_bytes"] = *usedBefore;
    if (const auto usedAfter = usedBytes())
        results["used_after_bytes"] = *usedAfter;
    Answer a = Answer::ok(std::move(results));
    a.humanText = said;
    // Cancelling takes precedence over a failure. 130 is the shell's usual exit code for a program
    // stopped by Ctrl+C.
    if (cancelled) {
        a.status = "cancelled";
        a.exitCode = 130;
    } else if (anyFailed) {
        a.status = "partial";
        a.exitCode = 1;
    }
    return a;
}

} // namespace

// The handlers have no linkage outside this source, so the table entries added here are how the
// rest of the program reaches them.
void addMaintainCommands(std::vector<CommandSpec> &table)
{
    table.push_back({ "maintain", false, &maintain, "maintain | maintain TASK --yes", { "--yes" }, {} });
    table.push_back({ "optimize",
                      true,
                      &optimize,
                      "optimize --check | optimize ID... --yes [--progress]",
                      { "--check", "--yes" },
                      {} });
}

} // namespace sorvik::engine
