#pragma once
// Warns once when the startup disk runs low and not again until it has clearly more room: the band
// between the two levels keeps a disk hovering at the threshold from warning on every tick.

#include "shared/core/JsonDecode.h"

#include <cstdint>
#include <string>

namespace sorvik {

struct LowSpacePolicy
{
    static constexpr double threshold = 0.10;
    static constexpr double rearm = 0.12;

    bool isArmed = true;

    static bool isLow(std::uint64_t free, std::uint64_t total);
    // True when a notice is due now; disarms after firing and re-arms at the upper level.
    bool shouldNotify(std::uint64_t free, std::uint64_t total);

    // The stored form; a text that does not decode gives an armed policy.
    std::string encoded() const;
    static LowSpacePolicy decodedOrArmed(std::string_view text);

    bool operator==(const LowSpacePolicy &) const = default;
};

void fromJson(const json::Json &j, LowSpacePolicy &out);

} // namespace sorvik
