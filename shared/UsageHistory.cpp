/*
 * Finds a period's change by linear search; the returned pointer points into changes.
 */
#include "shared/UsageHistory.h"

namespace sorvik {

const UsageHistory::Change *UsageHistory::change(ChangePeriod period) const
{
    for (const Change &entry : changes) {
        if (entry.period == period)
            return &entry;
    }
    return nullptr;
}

} // namespace sorvik
