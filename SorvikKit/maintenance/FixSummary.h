#pragma once
// The one line that sums up a fix run, as the receipt and the desktop notice of a finished run say it.

#include "SorvikKit/records/Checkup.h"

#include <string>
#include <vector>

namespace sorvik {

struct FixSummary
{
    FixSummary() = delete;

    // "The fix worked", "All 3 fixes worked", "Nothing needed fixing", or "2 fixed, 1 already fine".
    static std::string of(const std::vector<FixOutcome> &fixes);
};

} // namespace sorvik
