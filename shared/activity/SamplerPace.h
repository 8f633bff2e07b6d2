#pragma once
// How long the per-process sampler waits before its next run: quickly while the disk is busy and
// for half a minute after, slowly otherwise.

#include <chrono>
#include <optional>

namespace sorvik {

struct SamplerPace
{
    static constexpr double quiet = 10;
    static constexpr double busy = 2;
    static constexpr double busyRate = 5'000'000;
    static constexpr double calmAfter = 30;

    std::optional<std::chrono::system_clock::time_point> lastBusy;

    // Takes the whole-disk rate (bytes per second) since the previous run; returns seconds to wait.
    double update(double rate, std::chrono::system_clock::time_point at);
};

} // namespace sorvik
