#pragma once
// The rule the daily and hourly records share for turning a new whole-disk reading into bytes moved
// since the last one, and for adding those bytes to a keyed bucket.

#include "shared/activity/CounterSample.h"
#include "shared/core/Clock.h"
#include "shared/core/SaturatingSum.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorvik::activity {

// Boot times read at different moments differ slightly; more than this means a restart.
inline constexpr std::chrono::seconds kBootTolerance { 10 };
inline constexpr std::chrono::seconds kBoundaryGap { 180 };

struct Delta
{
    std::uint64_t read = 0;
    std::uint64_t written = 0;
};

// The bytes since `last` when the reading continues it: same boot, later, counters not reset, and
// either in the same bucket or close enough in time that a pause cannot hide behind the boundary.
template<typename Counters>
std::optional<Delta> continuation(const std::optional<Counters> &last,
                                  const std::optional<std::chrono::system_clock::time_point> &storedBoot,
                                  std::chrono::system_clock::time_point boot, const CounterSample &s, bool sameBucket)
{
    if (!last || !storedBoot)
        return std::nullopt;
    if (std::abs(secondsBetween(boot, *storedBoot)) > std::chrono::duration<double>(kBootTolerance).count())
        return std::nullopt;
    if (!(s.date > last->date))
        return std::nullopt;
    if (s.readBytes < last->read || s.writtenBytes < last->written)
        return std::nullopt;
    if (!sameBucket && secondsBetween(last->date, s.date) > std::chrono::duration<double>(kBoundaryGap).count())
        return std::nullopt;
    return Delta { s.readBytes - last->read, s.writtenBytes - last->written };
}

// Adds to the entry under key (searched from the newest), or inserts a new entry in key order.
template<typename Entry, typename KeyOf>
void addTo(std::vector<Entry> &entries, const std::string &key, Delta delta, KeyOf keyOf)
{
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (keyOf(*it) == key) {
            it->read = saturatingAdd(it->read, delta.read);
            it->written = saturatingAdd(it->written, delta.written);
            return;
        }
    }
    entries.push_back(Entry { key, delta.read, delta.written });
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry &a, const Entry &b) { return keyOf(a) < keyOf(b); });
}

} // namespace sorvik::activity
