#pragma once
// Whether the app rescans on its own when it becomes active: only once the saved scan is loaded, nothing
// else runs, the user did not stop the last scan, and that scan is more than a minute old.

#include "shared/core/Clock.h"

#include <chrono>
#include <optional>

namespace sorvik {

struct RescanPolicy
{
    static constexpr std::chrono::seconds kRecentInterval { 60 };

    // waitForSheet: scan once the sheet that must close first has closed.
    enum class Decision { scan, waitForSheet, skip };

    static Decision decide(bool busy, bool hasLoaded, bool stopped, bool sheetOpen, std::optional<SystemTime> lastScan,
                           SystemTime now);
};

} // namespace sorvik
