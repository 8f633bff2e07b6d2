#pragma once
// The maintenance tasks the engine offers with their measured state and last run, and the outcomes of
// running them: a fix run (optimize) and one administrator task run through the privileged helper.

#include "SorvikKit/records/Checkup.h"
#include "SorvikKit/records/CleanupResult.h"
#include "SorvikKit/records/TaskOutcome.h"
#include "shared/core/JsonDecode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sorvik {

struct MaintenanceTask
{
    // The measured state a task acts on. The wire object has no kind field: the first key present
    // decides, in the order of the alternatives below. (No member initialisers: the variant must see
    // these as default-constructible while the task is still being declared; build them with {}.)
    struct Mail
    {
        std::uint64_t indexBytes;
        std::uint64_t freeBytes;
        friend bool operator==(const Mail &, const Mail &) = default;
    };
    struct Snapshots
    {
        std::uint64_t count;
        friend bool operator==(const Snapshots &, const Snapshots &) = default;
    };
    struct DsStore
    {
        bool on;
        friend bool operator==(const DsStore &, const DsStore &) = default;
    };
    struct Spotlight
    {
        bool indexing;
        friend bool operator==(const Spotlight &, const Spotlight &) = default;
    };
    struct OldVersions
    {
        std::uint64_t count;
        friend bool operator==(const OldVersions &, const OldVersions &) = default;
    };
    struct None
    {
        friend bool operator==(const None &, const None &) = default;
    };
    using State = std::variant<Mail, Snapshots, DsStore, Spotlight, OldVersions, None>;

    struct LastRun
    {
        std::uint64_t timeMs = 0;
        std::string result;

        json::SystemTime time() const { return json::dateFromUnixMs(static_cast<double>(timeMs)); }
        friend bool operator==(const LastRun &, const LastRun &) = default;
    };

    std::string id;
    std::string title;
    std::string fixes;
    std::vector<std::string> commands;
    bool admin = false;
    std::vector<std::string> interrupts;
    bool restart = false;
    std::string duration;
    bool optimize = false;
    State state = None {};
    std::optional<LastRun> lastRun;
    // The task's tools that are not installed where it runs, when none of them is: running it would
    // change nothing.
    std::vector<std::string> missingTools;

    // "resolvectl is not installed, so this task can't run."; none while its tools are there.
    std::optional<std::string> missingToolsSentence() const;
    // `fixes` ending in a full stop.
    std::string fixesSentence() const;
    // What the task interrupts as one sentence ("Mail, Safari and Photos."); none when it interrupts nothing.
    std::optional<std::string> interruptsSentence() const;

    friend bool operator==(const MaintenanceTask &, const MaintenanceTask &) = default;
};

struct MaintenanceList
{
    std::vector<MaintenanceTask> tasks;
    friend bool operator==(const MaintenanceList &, const MaintenanceList &) = default;
};

struct MaintenanceRun
{
    std::vector<TaskOutcome> tasks;
    std::vector<std::string> restart;

    // The run from the engine's one-shot output: one answer line whose schema version is absent or
    // current and whose status carries a result. Anything else gives no run.
    static std::optional<MaintenanceRun> fromEngineOutput(std::string_view output);

    friend bool operator==(const MaintenanceRun &, const MaintenanceRun &) = default;
};

struct OptimizeResult
{
    std::uint64_t freedBytes = 0;
    std::optional<std::uint64_t> usedBeforeBytes;
    std::optional<std::uint64_t> usedAfterBytes;
    std::vector<CleanupResult::Item> items;
    std::vector<TaskOutcome> tasks;
    std::vector<std::string> restart;
    std::optional<std::vector<FixOutcome>> fixes;

    bool waitsForRestart(std::string_view id) const;

    friend bool operator==(const OptimizeResult &, const OptimizeResult &) = default;
};

void fromJson(const json::Json &j, MaintenanceTask::LastRun &out);
void fromJson(const json::Json &j, MaintenanceTask::State &out);
void fromJson(const json::Json &j, MaintenanceTask &out);
void fromJson(const json::Json &j, MaintenanceList &out);
void fromJson(const json::Json &j, MaintenanceRun &out);
void fromJson(const json::Json &j, OptimizeResult &out);

} // namespace sorvik
