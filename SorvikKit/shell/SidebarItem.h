#pragma once
// The pages of the main window, in the order every list of them follows, with each page's title and
// the symbol its sidebar row shows.

#include <array>
#include <string_view>

namespace sorvik {

enum class SidebarItem {
    search,
    overview,
    largeFiles,
    apps,
    devtools,
    aiAgents,
    duplicates,
    optimize,
    activity,
    settings,
    cliAgents
};

namespace sidebar {

inline constexpr std::array<SidebarItem, 11> allCases {
    SidebarItem::search,   SidebarItem::overview, SidebarItem::largeFiles, SidebarItem::apps,
    SidebarItem::devtools, SidebarItem::aiAgents, SidebarItem::duplicates, SidebarItem::optimize,
    SidebarItem::activity, SidebarItem::settings, SidebarItem::cliAgents,
};

// Shown verbatim, never looked up for translation.
std::string_view title(SidebarItem item);
// The symbol name; the icon table maps it to a theme icon.
std::string_view symbol(SidebarItem item);

} // namespace sidebar
} // namespace sorvik
