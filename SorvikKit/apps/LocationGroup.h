#pragma once
// The data an app keeps, grouped by the place it lies in: one group per location text (canonically
// equal texts are one place, letter case counts), its leftovers in path order and their total. Groups
// come in the locale's order of their locations, letter case ignored.

#include "SorvikKit/records/InstalledApp.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sorvik {

struct LocationGroup
{
    std::string location;
    std::vector<Leftover> items;
    std::uint64_t bytes = 0;

    static std::vector<LocationGroup> groups(const std::vector<Leftover> &leftovers);

    bool operator==(const LocationGroup &) const = default;
};

} // namespace sorvik
