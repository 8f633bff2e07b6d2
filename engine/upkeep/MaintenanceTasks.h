#pragma once
// The maintenance tasks the engine offers on Linux, their measured state, their last runs, and running one.
// Administrator tasks (dns, spotlight, icon-cache) run as root through the privileged helper or sudo.

#include "engine/core/Answer.h"
#include "engine/upkeep/ToolRunner.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvik::engine {

struct TaskOutcome
{
    std::string id;
    std::string result; // done, unchanged, skipped, failed
    std::optional<std::string> reason;
    std::optional<std::string> detail;
    Json toJson() const;
};

class MaintenanceTasks
{
public:
    struct Task
    {
        std::string id;
        std::string title;
        std::string fixes;
        std::vector<std::vector<std::string>> commands; // each one a program and its arguments
        bool admin = false;
        std::vector<std::string> interrupts;
        std::string duration;
    };

    using Runner = std::function<ToolResult(const std::vector<std::string> &argv)>;
    // Whether a task's program is installed where the task would run it (admin: as root).
    using Installed = std::function<bool(const std::string &program, bool admin)>;

    // lastRunFiles: where runs are recorded, the first one written; later ones only read (a user's list
    // also shows the runs root made through the helper). Without installed, the list names no
    // missing tools.
    MaintenanceTasks(std::vector<std::filesystem::path> lastRunFiles, Runner runner, Installed installed = {});

    static const std::vector<Task> &tasks();
    static const Task *find(const std::string &id);

    // The `tasks` array of the task list, with states, last runs and, for a task none of whose tools is
    // installed, `missing_tools`: it would change nothing, and the app says so instead of running it.
    Json list() const;
    // Runs one task (the caller has checked rights) and records the run.
    TaskOutcome run(const Task &task, std::uint64_t nowMs) const;

    // Where runs are recorded for this user or, as root, for the whole system.
    static std::vector<std::filesystem::path> defaultLastRunFiles(const std::filesystem::path &dataDir, bool root);

private:
    Json lastRuns() const;
    Json missingTools(const Task &task) const;
    void record(const std::string &id, const std::string &result, std::uint64_t nowMs) const;

    std::vector<std::filesystem::path> m_lastRunFiles;
    Runner m_runner;
    Installed m_installed;
};

} // namespace sorvik::engine
