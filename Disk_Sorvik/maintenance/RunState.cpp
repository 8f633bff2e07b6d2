/*
 * Turns a run state into its words, symbol and colour, and works out which state a fix is in. For
 * a fix id, the store's running set is asked first, then its queue, then the receipt, whose
 * outcome is mapped to a state in turn. The summary line is counted from a list of outcomes alone.
 * Nothing is kept between calls, so each answer reflects the store as it stands at that moment.
 */
#include "Disk_Sorvik/maintenance/RunState.h"

#include "SorvikKit/maintenance/MaintenanceStore.h"
#include "SorvikUI/theme/Theme.h"

#include <algorithm>

namespace sorvik::runstate {
namespace {

// The system's standard blue, in both looks.
constexpr ThemeColor kRestartBlue { 0x007AFF, 0x0A84FF };

// The first position of id in ids, if any.
std::optional<std::size_t> position(const std::vector<std::string> &ids, const std::string &id)
{
    const auto found = std::find(ids.begin(), ids.end(), id);
    return found == ids.end() ? std::nullopt : std::optional<std::size_t>(std::size_t(found - ids.begin()));
}

} // namespace

ThemeColor goodTint()
{
    return Theme::good;
}

ThemeColor badTint()
{
    return Theme::bad;
}

QString label(RunState state)
{
    switch (state) {
    case RunState::ready:
        return QStringLiteral("Worth fixing");
    case RunState::waiting:
        return QStringLiteral("Waiting");
    case RunState::ranInRun:
        return QStringLiteral("Finished");
    case RunState::running:
        return QStringLiteral("Running");
    case RunState::done:
        return QStringLiteral("Done");
    case RunState::noChange:
        return QStringLiteral("No change");
    case RunState::needsYou:
        return QStringLiteral("Needs you");
    case RunState::failed:
        return QStringLiteral("Failed");
    case RunState::atRestart:
        return QStringLiteral("Finishes at restart");
    }
    // Serves only a value outside the enum. The switch has no default, so a compiler can warn when
    // a new state is not handled.
    return {};
}

std::optional<std::string> symbolName(RunState state)
{
    switch (state) {
    case RunState::ready:
        return "exclamationmark.circle.fill";
    case RunState::waiting:
        return "clock";
    case RunState::ranInRun:
        return "checkmark.circle";
    case RunState::running:
        return std::nullopt;
    case RunState::done:
        return "checkmark.circle.fill";
    case RunState::noChange:
        return "minus.circle.fill";
    case RunState::needsYou:
        return "hand.raised.circle.fill";
    case RunState::failed:
        return "xmark.octagon.fill";
    case RunState::atRestart:
        return "arrow.clockwise.circle.fill";
    }
    return std::nullopt;
}

ThemeColor tint(RunState state)
{
    switch (state) {
    case RunState::ready:
    case RunState::needsYou:
        return attentionTint;
    case RunState::done:
        return goodTint();
    case RunState::failed:
        return badTint();
    case RunState::atRestart:
        return kRestartBlue;
    case RunState::waiting:
    case RunState::ranInRun:
    case RunState::running:
    case RunState::noChange:
        break;
    }
    return Theme::inkSecondary;
}

// The restart flag matters to a done outcome alone, and the result named other counts as failed.
RunState ofOutcome(TaskOutcome::Result result, bool waitsForRestart)
{
    switch (result) {
    case TaskOutcome::Result::done:
        return waitsForRestart ? RunState::atRestart : RunState::done;
    case TaskOutcome::Result::unchanged:
        return RunState::noChange;
    case TaskOutcome::Result::skipped:
        return RunState::needsYou;
    case TaskOutcome::Result::failed:
    case TaskOutcome::Result::other:
        break;
    }
    return RunState::failed;
}

// A fix that is neither running, queued nor in the receipt is ready, as is a check without a fix
// id.
RunState ofFix(const std::optional<std::string> &fixId, const MaintenanceStore &store)
{
    if (!fixId)
        return RunState::ready;
    const auto &running = store.running();
    // Tested before the queue because the running id can still be queued, where it would read as
    // waiting.
    if (running.count(*fixId))
        return RunState::running;
    if (const auto mine = position(store.queued(), *fixId)) {
        // During a fix run the store names the one id that runs now.
        const auto current = running.empty() ? std::nullopt : position(store.queued(), *running.begin());
        // With a, b and c queued and b running, a (0 < 1) has finished in this run and c (2) is
        // waiting. When nothing runs, or the running id is not in the queue, every queued fix is
        // waiting.
        return current && *mine < *current ? RunState::ranInRun : RunState::waiting;
    }
    // Reached only for an id that is neither running nor queued, so a queued fix never shows the
    // receipt's outcome.
    const auto &receipt = store.receipt();
    if (!receipt || !receipt->fixes)
        return RunState::ready;
    const auto &fixes = *receipt->fixes;
    const auto outcome =
        std::find_if(fixes.begin(), fixes.end(), [&](const FixOutcome &fix) { return fix.id == *fixId; });
    if (outcome == fixes.end())
        return RunState::ready;
    return ofOutcome(outcome->result, receipt->waitsForRestart(*fixId));
}

std::string fixSummary(const std::vector<FixOutcome> &fixes)
{
    int fixed = 0, failed = 0, skipped = 0, fine = 0;
    for (const auto &fix : fixes) {
        switch (fix.result) {
        case TaskOutcome::Result::done:
            ++fixed;
            break;
        case TaskOutcome::Result::skipped:
            ++skipped;
            break;
        case TaskOutcome::Result::unchanged:
            ++fine;
            break;
        case TaskOutcome::Result::failed:
        case TaskOutcome::Result::other:
            ++failed;
            break;
        }
    }
    // The test for more than zero keeps an empty list, where 0 equals 0, from reading as all
    // fixed.
    if (fixed > 0 && fixed == int(fixes.size()))
        return fixed == 1 ? "The fix worked" : "All " + std::to_string(fixed) + " fixes worked";
    // Holds for an empty list and for one where every fix was unchanged.
    if (fixed == 0 && failed == 0 && skipped == 0)
        return "Nothing needed fixing";
    std::string text;
    // Zero counts are left out: 2 done, 1 failed and 3 unchanged give "2 fixed, 1 failed, 3
    // already fine".
    for (const auto &[count, word] : { std::pair { fixed, "fixed" }, std::pair { failed, "failed" },
                                       std::pair { skipped, "skipped" }, std::pair { fine, "already fine" } }) {
        if (count == 0)
            continue;
        text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + word;
    }
    return text;
}

} // namespace sorvik::runstate
