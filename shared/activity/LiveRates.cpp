/*
 * Derives transfer rates from pairs of consecutive counter readings and keeps a short history,
 * whose newest entry is the current rate. The first reading only sets a baseline.
 */
#include "shared/activity/LiveRates.h"

#include "shared/core/Clock.h"

namespace sorvik {

void LiveRates::record(const CounterSample &sample)
{
    if (previous) {
        const double gap = secondsBetween(previous->date, sample.date);
        if (gap > std::chrono::duration<double>(maxGap).count()) {
            rates.clear();
        } else if (gap > 0 && sample.readBytes >= previous->readBytes &&
                   sample.writtenBytes >= previous->writtenBytes) {
            // With 10,000,000 more bytes read over 2 seconds, the read rate is 5,000,000 bytes per
            // second.
            rates.push_back({ static_cast<double>(sample.readBytes - previous->readBytes) / gap,
                              static_cast<double>(sample.writtenBytes - previous->writtenBytes) / gap });
            if (rates.size() > capacity)
                rates.erase(rates.begin(), rates.begin() + static_cast<std::ptrdiff_t>(rates.size() - capacity));
        }
    }
    // Replaced even when no rate was added, so counters that went down cost one rate.
    previous = sample;
}

std::optional<LiveRates::Rate> LiveRates::current() const
{
    if (rates.empty())
        return std::nullopt;
    return rates.back();
}

} // namespace sorvik
