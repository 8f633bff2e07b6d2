/*
 * Gives segment ids their chart colours in two passes: the first numbers the buckets, the second
 * picks a colour by segment kind and stores it under the id. Views then look the ids up in that
 * map.
 */
#include "SorvikUI/theme/ChartPalette.h"

#include <algorithm>

namespace sorvik {
namespace {

ThemeColor category(std::size_t index)
{
    return ChartPalette::categories[index % ChartPalette::categories.size()];
}

} // namespace

ChartPalette::Colors ChartPalette::colors(const std::vector<UsageSegment> &segments)
{
    // A repeated bucket id still takes a place here, and the search below finds its first one:
    // buckets a, a, b give a category 0 and b category 2.
    std::vector<std::string> buckets;
    for (const auto &segment : segments)
        if (segment.kind.kind == UsageSegment::Kind::Case::bucket)
            buckets.push_back(segment.id);

    Colors result;
    for (const auto &segment : segments) {
        ThemeColor color = other;
        switch (segment.kind.kind) {
        case UsageSegment::Kind::Case::bucket:
            color = category(
                static_cast<std::size_t>(std::find(buckets.begin(), buckets.end(), segment.id) - buckets.begin()));
            break;
        case UsageSegment::Kind::Case::item:
            // A negative index becomes 0 before the cast, which would otherwise turn it into a
            // huge unsigned number; index 14 wraps to category 2.
            color = category(static_cast<std::size_t>(std::max(segment.kind.index, 0)));
            break;
        case UsageSegment::Kind::Case::hidden:
            color = hidden;
            break;
        case UsageSegment::Kind::Case::other:
            break;
        }
        result.emplace(segment.id, color);
    }
    return result;
}

ThemeColor ChartPalette::color(const Colors &colors, const std::string &id)
{
    const auto found = colors.find(id);
    return found == colors.end() ? other : found->second;
}

} // namespace sorvik
