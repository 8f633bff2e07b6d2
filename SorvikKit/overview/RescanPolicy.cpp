/*
 * Checks the reasons to skip first, so an open sheet only delays a scan that is due.
 */
#include "SorvikKit/overview/RescanPolicy.h"

namespace sorvik {

RescanPolicy::Decision RescanPolicy::decide(bool busy, bool hasLoaded, bool stopped, bool sheetOpen,
                                            std::optional<SystemTime> lastScan, SystemTime now)
{
    if (!hasLoaded || busy || stopped)
        return Decision::skip;
    // A scan exactly 60 seconds old still skips; no known scan passes.
    if (lastScan && now - *lastScan <= kRecentInterval)
        return Decision::skip;
    return sheetOpen ? Decision::waitForSheet : Decision::scan;
}

} // namespace sorvik
