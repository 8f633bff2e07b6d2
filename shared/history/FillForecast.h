#pragma once
// When the startup disk fills up at the pace of the last 30 days, as one sentence.

#include "shared/core/Clock.h"
#include "shared/history/UsageHistory.h"
#include "shared/volumes/VolumeCapacity.h"

#include <optional>
#include <string>

namespace sorvik {

class FillForecast
{
public:
    FillForecast() = delete;

    // Nothing unless the disk grew by 1 GB or more over an exact month and fills in one week to
    // two years.
    static std::optional<std::string> text(const UsageHistory *history, const std::optional<VolumeCapacity> &capacity,
                                           SystemTime now);
};

} // namespace sorvik
