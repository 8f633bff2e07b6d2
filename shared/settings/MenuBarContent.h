#pragma once
// What the monitor's status item shows: a figure, the activity graph, or both.

#include "shared/core/JsonDecode.h"

#include <array>
#include <optional>
#include <string_view>

namespace sorvik {

enum class MenuBarContent { percent, percentAndActivity, free, freeAndActivity, activity };

// The figure in the status item's title: the used share or the free space of the startup disk.
enum class MenuBarContentNumber { percent, free };

namespace menubarcontent {

inline constexpr std::array<MenuBarContent, 5> allCases { MenuBarContent::percent, MenuBarContent::percentAndActivity,
                                                          MenuBarContent::free, MenuBarContent::freeAndActivity,
                                                          MenuBarContent::activity };
inline constexpr std::array<json::EnumName<MenuBarContent>, 5> kNames { {
    { "percent", MenuBarContent::percent },
    { "percentAndActivity", MenuBarContent::percentAndActivity },
    { "free", MenuBarContent::free },
    { "freeAndActivity", MenuBarContent::freeAndActivity },
    { "activity", MenuBarContent::activity },
} };

inline std::string_view rawValue(MenuBarContent c)
{
    return json::enumRaw(c, kNames);
}
inline std::optional<MenuBarContent> fromRaw(std::string_view text)
{
    return json::enumFromRaw(text, kNames);
}

std::string_view title(MenuBarContent content);
std::optional<MenuBarContentNumber> number(MenuBarContent content);
bool showsGraph(MenuBarContent content);

} // namespace menubarcontent
} // namespace sorvik
