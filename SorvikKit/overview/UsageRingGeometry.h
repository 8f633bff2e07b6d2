#pragma once
// Lays used-space slices out on the usage ring, clockwise from the top, and finds the slice under the
// pointer.

#include "SorvikKit/overview/UsageSegment.h"

#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct UsageRingGeometry
{
    // A slice's span as fractions of the full circle.
    struct Stretch
    {
        std::string id;
        double from = 0;
        double to = 0;
        bool operator==(const Stretch &) const = default;
    };

    // scale: the disk's used share, so a complete list ends there and the rest of the ring is free space.
    static std::vector<Stretch> stretches(const std::vector<UsageSegment> &segments, double scale);
    // x and y in the ring's own square (y grows downwards); slack widens the band the pointer may hit.
    static std::optional<std::string> hitSegment(double x, double y, const std::vector<Stretch> &stretches,
                                                 double diameter, double lineWidth, double slack);
};

} // namespace sorvik
