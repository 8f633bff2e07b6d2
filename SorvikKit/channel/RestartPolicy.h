#pragma once
// How often the engine may be restarted automatically: at most once in any 30 seconds.

#include "shared/core/Clock.h"

#include <chrono>
#include <optional>

namespace sorvik {

struct RestartPolicy
{
    static constexpr std::chrono::seconds kMinimumSpacing { 30 };

    // When the last automatic restart began.
    std::optional<SystemTime> lastRestart;

    // False within 30 s of the last restart; otherwise records now as the last restart and returns true.
    bool allowsRestart(SystemTime now)
    {
        if (lastRestart && now - *lastRestart < kMinimumSpacing)
            return false;
        lastRestart = now;
        return true;
    }
};

} // namespace sorvik
