#pragma once
// Where a check or a fix stands in the current or the last fix run: worth fixing, waiting its turn,
// finished earlier in this run, running, and the outcomes. Each state has its label, its symbol and its
// tint; a check's state is worked out from the maintenance store. Also the one-line summary of a run.

#include "SorvikKit/records/Checkup.h"
#include "SorvikUI/theme/ThemeColor.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class MaintenanceStore;

enum class RunState { ready, waiting, ranInRun, running, done, noChange, needsYou, failed, atRestart };

namespace runstate {

inline constexpr ThemeColor attentionTint { 0x9A5B00, 0xFFB547 };
ThemeColor goodTint();
ThemeColor badTint();

QString label(RunState state);
// None for running, which draws a spinner instead.
std::optional<std::string> symbolName(RunState state);
ThemeColor tint(RunState state);

// The state of the fix with this id (a check's `fix`), from the store's running, queued and receipt.
RunState ofFix(const std::optional<std::string> &fixId, const MaintenanceStore &store);
// The state an outcome leaves; done waits for a restart when the receipt says so.
RunState ofOutcome(TaskOutcome::Result result, bool waitsForRestart);

// "The fix worked", "All 3 fixes worked", "Nothing needed fixing", or "2 fixed, 1 already fine".
std::string fixSummary(const std::vector<FixOutcome> &fixes);

} // namespace runstate
} // namespace sorvik
