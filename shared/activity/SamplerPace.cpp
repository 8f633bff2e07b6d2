#include "shared/activity/SamplerPace.h"

namespace sorvik {

double SamplerPace::update(double rate, std::chrono::system_clock::time_point at)
{
    if (rate > busyRate) { // false for NaN
        lastBusy = at;
        return busy;
    }
    if (lastBusy && std::chrono::duration<double>(at - *lastBusy).count() < calmAfter)
        return busy;
    lastBusy.reset();
    return quiet;
}

} // namespace sorvik
