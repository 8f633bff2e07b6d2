/*
 * Running sums turn slice shares into spans of the circle, and the pointer's angle becomes the
 * same kind of fraction to look up in them.
 */
#include "SorvikKit/overview/UsageRingGeometry.h"

#include <cmath>
#include <numbers>

namespace sorvik {

std::vector<UsageRingGeometry::Stretch> UsageRingGeometry::stretches(const std::vector<UsageSegment> &segments,
                                                                     double scale)
{
    std::vector<Stretch> out;
    double position = 0;
    for (const auto &segment : segments) {
        // With scale 0.5, shares 0.6 and 0.4 span 0 to 0.3 and 0.3 to 0.5.
        const double to = position + segment.fraction * scale;
        out.push_back({ segment.id, position, to });
        position = to;
    }
    return out;
}

std::optional<std::string> UsageRingGeometry::hitSegment(double x, double y, const std::vector<Stretch> &stretches,
                                                         double diameter, double lineWidth, double slack)
{
    const double dx = x - diameter / 2;
    const double dy = y - diameter / 2;
    // Middle of the band: diameter 100 and line width 20 give 40.
    const double radius = (diameter - lineWidth) / 2;
    if (std::abs(std::hypot(dx, dy) - radius) > lineWidth / 2 + slack)
        return std::nullopt;
    // 0 at the top, growing clockwise.
    double position = std::atan2(dx, -dy) / (2 * std::numbers::pi);
    // The left half comes out negative: 9 o'clock is -0.25 and becomes 0.75.
    if (position < 0)
        position += 1;
    for (const auto &stretch : stretches) {
        // Half-open, so a shared boundary belongs to the later slice and an empty slice is never
        // hit.
        if (stretch.from <= position && position < stretch.to)
            return stretch.id;
    }
    return std::nullopt;
}

} // namespace sorvik
