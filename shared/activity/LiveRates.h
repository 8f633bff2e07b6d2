#pragma once
// Read and write rates of the whole disk from consecutive counter readings: the live figure and the
// last minute of the activity chart. A pause longer than six seconds starts the history again.

#include "shared/activity/CounterSample.h"

#include <chrono>
#include <optional>
#include <vector>

namespace sorvik {

struct LiveRates
{
    struct Rate
    {
        double read = 0; // bytes per second
        double written = 0; // bytes per second
        bool operator==(const Rate &) const = default;
    };

    static constexpr std::size_t capacity = 28;
    static constexpr std::chrono::seconds maxGap { 6 };

    std::vector<Rate> rates; // oldest first
    std::optional<CounterSample> previous;

    void record(const CounterSample &sample);
    std::optional<Rate> current() const;
};

} // namespace sorvik
