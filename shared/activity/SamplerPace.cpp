/*
 * Keeps the short wait until calmAfter seconds have passed since the last rate above busyRate,
 * then returns the long one.
 */
#include "shared/activity/SamplerPace.h"

#include "shared/core/Clock.h"

namespace sorvik {

double SamplerPace::update(double rate, std::chrono::system_clock::time_point at)
{
    if (rate > busyRate) { // false for NaN
        lastBusy = at;
        return busy;
    }
    if (lastBusy && secondsBetween(*lastBusy, at) < calmAfter)
        return busy;
    lastBusy.reset();
    return quiet;
}

} // namespace sorvik
