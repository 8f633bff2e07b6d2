/*
 * Works out a tool's status chip and shows it. The status is picked by a chain of tests in which
 * the first match wins: the current run, administrator notes, a skip because the app was open, the
 * recorded last run, then the task's own state. The result is a plain value, which is handed to
 * the chip separately to set its colours, spinner and text.
 */
#include "Disk_Sorvik/maintenance/ToolChip.h"

#include "SorvikKit/maintenance/MaintenanceStore.h"
#include "SorvikUI/theme/Theme.h"
#include "shared/text/Format.h"

#include <algorithm>

namespace sorvik {
namespace {

using Status = ToolChip::Status;

constexpr std::chrono::seconds kRecent { 2'592'000 }; // 30 days

std::optional<TaskOutcome> outcomeWithId(const std::vector<TaskOutcome> &outcomes, const std::string &id)
{
    const auto found =
        std::find_if(outcomes.begin(), outcomes.end(), [&](const TaskOutcome &outcome) { return outcome.id == id; });
    return found == outcomes.end() ? std::nullopt : std::optional<TaskOutcome>(*found);
}

// Gives no status for a task that is neither running nor queued, which lets the caller go on to
// its later tests.
std::optional<Status> whileRunning(const std::string &id, const MaintenanceStore &store)
{
    if (store.running().count(id))
        return Status { QStringLiteral("Running…"), ChipTone::neutral, true };
    const auto &queued = store.queued();
    const auto mine = std::find(queued.begin(), queued.end(), id);
    if (mine == queued.end())
        return std::nullopt;
    const auto current =
        store.running().empty() ? queued.end() : std::find(queued.begin(), queued.end(), *store.running().begin());
    // The end of the queue stands for no known running task, and then each queued task is waiting.
    // Otherwise those ahead of the running one have finished: with b running in a, b, c, only a
    // has.
    if (current != queued.end() && mine < current)
        return Status { QStringLiteral("Finished"), ChipTone::neutral };
    return Status { QStringLiteral("Waiting"), ChipTone::neutral };
}

// Only states that leave nothing to do give a chip here; the others give none.
std::optional<Status> fromState(const MaintenanceTask::State &state)
{
    if (const auto *snapshots = std::get_if<MaintenanceTask::Snapshots>(&state); snapshots && snapshots->count == 0)
        return Status { QStringLiteral("None to delete"), ChipTone::neutral };
    if (const auto *old = std::get_if<MaintenanceTask::OldVersions>(&state); old && old->count == 0)
        return Status { QStringLiteral("None to remove"), ChipTone::neutral };
    if (const auto *dsStore = std::get_if<MaintenanceTask::DsStore>(&state); dsStore && dsStore->on)
        return Status { QStringLiteral("Prevented"), ChipTone::good };
    return std::nullopt;
}

} // namespace

ToolChip::ToolChip(QWidget *parent)
    : Capsule(Theme::chipText(ChipTone::neutral), Theme::chipFill(ChipTone::neutral), parent)
{ }

void ToolChip::setStatus(const Status &status)
{
    m_status = status;
    setColors(Theme::chipText(status.tone), Theme::chipFill(status.tone));
    setSpinning(status.spinning);
    setText(status.text);
}

std::optional<TaskOutcome> ToolChip::outcomeOf(const std::string &taskId, const MaintenanceStore &store)
{
    if (const auto &receipt = store.receipt()) {
        // A receipt that does not list the task falls through to the last administrator run.
        if (auto outcome = outcomeWithId(receipt->tasks, taskId))
            return outcome;
    }
    if (const auto &lastRun = store.lastRun())
        return outcomeWithId(lastRun->tasks, taskId);
    return std::nullopt;
}

ToolChip::Status ToolChip::statusOf(const MaintenanceTask &task, const MaintenanceStore &store, SystemTime now,
                                    std::optional<SystemTime> bootedAt)
{
    if (auto status = whileRunning(task.id, store))
        return *status;
    if (task.admin && store.adminNotes().count(task.id))
        return { QStringLiteral("Didn’t run"), ChipTone::bad };
    if (const auto outcome = outcomeOf(task.id, store);
        outcome && outcome->result == TaskOutcome::Result::skipped && outcome->reason == "app_running")
        return { QStringLiteral("Quit the app first"), ChipTone::warn };

    const FormatContext context { .now = now };
    if (task.lastRun) {
        const SystemTime ran = task.lastRun->time();
        const QString when = QString::fromStdString(Format::relative(ran, context));
        const std::string &result = task.lastRun->result;
        if (result == "done") {
            // A run later than the last boot has not had its restart yet. Without a known boot
            // time this test is passed over and the run's age decides.
            if (task.restart && bootedAt && ran > *bootedAt)
                return { QStringLiteral("Restart to finish"), ChipTone::warn };
            // A run 10 days old returns here with its relative time in the good tone. One of 30
            // days or more matches nothing in this block and goes on to the tests below.
            if (now - ran < kRecent)
                return { when, ChipTone::good };
        } else if (result == "failed") {
            return { QStringLiteral("Failed ") + when, ChipTone::bad };
        } else if (result == "unchanged") {
            return { QStringLiteral("No change ") + when, ChipTone::neutral };
        } else {
            return { QStringLiteral("Skipped ") + when, ChipTone::neutral };
        }
    }
    // Reached by a task with no recorded run or with a done run that is no longer recent; the
    // other results have returned above.
    if (auto status = fromState(task.state))
        return *status;
    // Only an old done run is left here, so the same relative time now gets the warning tone.
    if (task.lastRun)
        return { QString::fromStdString(Format::relative(task.lastRun->time(), context)), ChipTone::warn };
    if (const auto *spotlight = std::get_if<MaintenanceTask::Spotlight>(&task.state); spotlight && !spotlight->indexing)
        return { QStringLiteral("Indexing off"), ChipTone::warn };
    return { QStringLiteral("Not run"), ChipTone::neutral };
}

} // namespace sorvik

#include "moc_ToolChip.cpp"
