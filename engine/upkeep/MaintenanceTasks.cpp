/*
 * Keeps a fixed table of maintenance tasks, each with one or more tool commands, and runs them
 * through a callback given to the constructor. run() turns the tool results into a TaskOutcome and
 * has record() save it in the first last-run file. lastRuns() merges all of those files, and
 * list() joins the result with the table for display. An object holds just the file list and two
 * callbacks, so what lasts between runs is in the files.
 */
#include "engine/upkeep/MaintenanceTasks.h"

#include "engine/core/StateFile.h"

namespace sorvik::engine {
namespace fs = std::filesystem;

// reason and detail are left out when unset, not written as null, so readers must test for the
// key.
Json TaskOutcome::toJson() const
{
    Json j = {{"id", id}, {"result", result}};
    if (reason)
        j["reason"] = *reason;
    if (detail)
        j["detail"] = *detail;
    return j;
}

// The order of lastRunFiles matters: record() writes the first, lastRuns() reads them all.
// installed may be empty, and then missing tools are not reported.
MaintenanceTasks::MaintenanceTasks(std::vector<fs::path> lastRunFiles, Runner runner, Installed installed)
    : m_lastRunFiles(std::move(lastRunFiles))
    , m_runner(std::move(runner))
    , m_installed(std::move(installed))
{
}

const std::vector<MaintenanceTasks::Task> &MaintenanceTasks::tasks()
{
    // The ids are also the keys of the saved runs and the words users type, and list() tests for
    // "spotlight", so renaming one cuts it off from its last run. The commands of a task run in
    // the order given.
    static const std::vector<Task> table = {
        {"dns", "Flush the DNS cache", "Sites and servers that moved are found again instead of failing",
         {{"resolvectl", "flush-caches"}}, true, {"name lookups for a moment"}, "A few seconds"},
        {"spotlight", "Rebuild the file index", "File search finds new and moved files again",
         {{"updatedb"}}, true, {"file search until the index is rebuilt"}, "A few minutes"},
        {"icon-cache", "Rebuild the icon cache", "Apps show their own icons and menus list every app",
         {{"gtk-update-icon-cache", "--force", "--quiet", "/usr/share/icons/hicolor"},
          {"update-desktop-database", "--quiet", "/usr/share/applications"}},
         true, {}, "Under a minute"},
        {"fonts", "Rebuild the font cache", "Newly installed fonts show up and text draws with the right fonts",
         {{"fc-cache", "--force"}}, false, {}, "Under a minute"},
    };
    return table;
}

// The pointer leads into the static table and stays valid; it is null for an unknown id.
const MaintenanceTasks::Task *MaintenanceTasks::find(const std::string &id)
{
    for (const auto &t : tasks()) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

std::vector<fs::path> MaintenanceTasks::defaultLastRunFiles(const fs::path &dataDir, bool root)
{
    const fs::path system = "/var/lib/disk-sorvik/maintenance-runs.json";
    if (root)
        return {system};
    // The user's own file comes first because it is the one written; the system file is read too,
    // so runs made as root show up.
    return {dataDir / "maintenance-runs.json", system};
}

namespace {

bool validRun(const Json &run)
{
    // lastRuns() reads the time as an unsigned number, so a negative time or one stored as text is
    // refused here.
    return run.is_object() && run.contains("time_ms") && run["time_ms"].is_number_unsigned() &&
        run.contains("result") && run["result"].is_string();
}

// When each task last ran, by task id; an entry that is not a run is skipped, the others still count.
// Readable by every user when the helper writes it as root.
StateFile runsFile(const fs::path &file)
{
    return StateFile(file, "The record of maintenance runs",
                     StateFile::json([](const Json &j) { return j.is_object(); }), 0644);
}

} // namespace

Json MaintenanceTasks::lastRuns() const
{
    // Later files only fill in what the earlier ones do not know, or know as older.
    Json merged = Json::object();
    for (const auto &file : m_lastRunFiles) {
        const StateFile::Contents runs = runsFile(file).read();
        if (!runs.usable())
            continue;
        for (auto it = runs.value.begin(); it != runs.value.end(); ++it) {
            const Json &run = it.value();
            if (!validRun(run))
                continue;
            // With "fonts" at 2000 in the first file, a run at 3000 in the second replaces it and
            // one at 1000 does not. On equal times the earlier file's entry stays.
            if (!merged.contains(it.key()) || merged[it.key()]["time_ms"].get<std::uint64_t>() < run["time_ms"].get<std::uint64_t>())
                merged[it.key()] = run;
        }
    }
    return merged;
}

void MaintenanceTasks::record(const std::string &id, const std::string &result, std::uint64_t nowMs) const
{
    if (m_lastRunFiles.empty())
        return;
    // Two runs at once must not lose each other's record: the file's lock covers the whole change.
    runsFile(m_lastRunFiles.front()).update([&](const StateFile::Contents &contents) -> std::optional<Json> {
        // Starting from an empty object lets a run be recorded when the file is missing or
        // unusable. Setting the id replaces that task's previous run and leaves the others as they
        // are.
        Json runs = contents.usable() ? contents.value : Json::object();
        runs[id] = { { "time_ms", nowMs }, { "result", result } };
        return runs;
    });
}

namespace {

// The file index counts as on when a locate database exists.
bool fileIndexPresent()
{
    // With an error code, exists() reports a path it cannot examine as absent instead of throwing.
    std::error_code ec;
    for (const char *db : {"/var/lib/plocate/plocate.db", "/var/lib/mlocate/mlocate.db", "/var/cache/locate/locatedb"}) {
        if (fs::exists(db, ec))
            return true;
    }
    return false;
}

// For display: the words are joined without quoting, while run() hands the separate arguments to
// the runner.
std::string commandText(const std::vector<std::string> &argv)
{
    std::string text;
    for (const auto &a : argv) {
        if (!text.empty())
            text += ' ';
        text += a;
    }
    return text;
}

} // namespace

Json MaintenanceTasks::list() const
{
    const Json runs = lastRuns();
    Json all = Json::array();
    for (const auto &t : tasks()) {
        Json commands = Json::array();
        for (const auto &c : t.commands)
            commands.push_back(commandText(c));
        // "optimize" is the opposite of "admin" because the optimize command runs just the tasks
        // that need no administrator rights.
        Json task = {{"id", t.id},           {"title", t.title},         {"fixes", t.fixes},
                     {"commands", commands}, {"admin", t.admin},         {"interrupts", t.interrupts},
                     {"restart", false},     {"duration", t.duration},   {"optimize", !t.admin}};
        if (t.id == "spotlight")
            task["state"] = {{"indexing", fileIndexPresent()}};
        if (runs.contains(t.id))
            task["last_run"] = runs[t.id];
        if (const Json missing = missingTools(t); !missing.empty())
            task["missing_tools"] = missing;
        all.push_back(std::move(task));
    }
    return all;
}

Json MaintenanceTasks::missingTools(const Task &task) const
{
    // Only a task none of whose tools is there changes nothing (run reads it as unchanged).
    Json missing = Json::array();
    if (!m_installed)
        return missing;
    for (const auto &argv : task.commands) {
        // One tool found is enough to return an empty list, dropping names gathered so far. If
        // update-desktop-database alone is installed, "icon-cache" reports nothing missing; with
        // neither tool, it reports both.
        if (m_installed(argv.front(), task.admin))
            return Json::array();
        missing.push_back(argv.front());
    }
    return missing;
}

TaskOutcome MaintenanceTasks::run(const Task &task, std::uint64_t nowMs) const
{
    TaskOutcome outcome{task.id, "done", std::nullopt, std::nullopt};
    std::vector<std::string> missing;
    int ran = 0;
    for (const auto &argv : task.commands) {
        const ToolResult r = m_runner(argv);
        // A missing tool is no failure: its name is kept and the next command still gets its turn.
        if (!r.found) {
            missing.push_back(argv[0]);
            continue;
        }
        ++ran;
        // The first tool that fails ends the task, and the commands after it do not run.
        if (!r.succeeded()) {
            outcome.result = "failed";
            const std::string line = r.lastLine();
            outcome.detail = r.timedOut ? argv[0] + " took too long and was stopped."
                                        : argv[0] + " failed" + (line.empty() ? std::string(".") : ": " + line);
            break;
        }
    }
    // Skipped after a failure, so the failed tool's message is not overwritten by the missing
    // ones.
    if (outcome.result == "done" && !missing.empty()) {
        std::string names;
        for (const auto &m : missing)
            names += (names.empty() ? "" : ", ") + m;
        // Nothing was done when no tool ran, and saying "done" would be a lie.
        if (ran == 0) {
            outcome.result = "unchanged";
            outcome.reason = "tool_missing";
        }
        // For "icon-cache" with one tool missing the task stays "done" and reads
        // "gtk-update-icon-cache is not installed."; with both missing it is "unchanged" and the
        // text ends in "are not installed, so nothing was changed."
        outcome.detail = names + (missing.size() == 1 ? " is" : " are") + " not installed";
        outcome.detail->append(ran == 0 ? ", so nothing was changed." : ".");
    }
    // Failed and unchanged runs are recorded too, so the saved entry is the last attempt, not the
    // last success. nowMs was taken by the caller before the tools started.
    record(task.id, outcome.result, nowMs);
    return outcome;
}

} // namespace sorvik::engine
