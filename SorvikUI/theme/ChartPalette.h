#pragma once
// The colours of the charts: twelve for the used-space categories and folders, one each for hidden
// space and the remainder, and the pairs that tell growth from shrinkage in text, bars and lines.

#include "SorvikUI/theme/ThemeColor.h"
#include "shared/usage/UsageSegment.h"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace sorvik {

class ChartPalette
{
public:
    ChartPalette() = delete;

    static constexpr std::array<ThemeColor, 12> categories { {
        { 0x0071ED, 0x248DFF }, // blue
        { 0xED8B00, 0xFFA424 }, // orange
        { 0xEDBE00, 0xFFD324 }, // yellow
        { 0x5B6FB0, 0x8597D6 }, // slate blue
        { 0x8A6FDB, 0xA48CF0 }, // violet
        { 0x1BA0A8, 0x3CC4CC }, // teal
        { 0xA4508F, 0xCF7DB9 }, // magenta
        { 0x9C7A54, 0xB89670 }, // tan
        { 0x6CB4FF, 0x8CC4FF }, // light blue
        { 0x6B8E23, 0x8DB33A }, // olive
        { 0x8C8577, 0x9A9384 }, // warm grey
        { 0xB5AD9C, 0x6E685C }, // stone: darker in the dark look
    } };
    static constexpr ThemeColor hidden { 0xD8CFBC, 0x4A4337 };
    static constexpr ThemeColor other { 0xC9C0AC, 0x5A5244 };
    static constexpr ThemeColor grew { 0xB8321F, 0xFF8A75 };
    static constexpr ThemeColor shrank { 0x1E7A43, 0x5BCB8A };
    static constexpr ThemeColor barGrew { 0xE5533D, 0xF0654F };
    static constexpr ThemeColor barShrank { 0x2E9E5B, 0x45C27A };
    static constexpr ThemeColor lineGrew { 0xD9442F, 0xFF7A66 };
    static constexpr ThemeColor lineShrank { 0x23894E, 0x4CC27F };

    using Colors = std::unordered_map<std::string, ThemeColor>;

    // The k-th bucket gets category k mod 12 whatever lies between buckets, item n category n mod 12;
    // an id seen twice keeps its first colour.
    static Colors colors(const std::vector<UsageSegment> &segments);
    // The segment's colour, or `other` for an id the map does not hold.
    static ThemeColor color(const Colors &colors, const std::string &id);
};

} // namespace sorvik
