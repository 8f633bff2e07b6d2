/*
 * Looks up a page's title and symbol in one constant table, using the enumeration value as the
 * index. A new page therefore needs its enumerator, its allCases entry and its row here at the
 * same position.
 */
#include "SorvikKit/shell/SidebarItem.h"

namespace sorvik::sidebar {

namespace {

struct Page
{
    std::string_view title;
    std::string_view symbol;
};

// Indexed by the enumeration's order.
constexpr std::array<Page, allCases.size()> kPages { {
    { "Search", "magnifyingglass" },
    { "Overview", "chart.pie" },
    { "Large Files", "scalemass" },
    { "Apps", "square.grid.2x2" },
    { "DevTools", "hammer" },
    { "AI Agents", "sparkles" },
    { "Duplicates", "doc.on.doc" },
    { "Optimize", "wrench.and.screwdriver" },
    { "Activity", "waveform.path.ecg" },
    { "Settings", "gearshape" },
    { "CLI and Agents", "terminal" },
} };

} // namespace

std::string_view title(SidebarItem item)
{
    // The index is not range-checked, so item must be a declared enumerator.
    return kPages[static_cast<std::size_t>(item)].title;
}

std::string_view symbol(SidebarItem item)
{
    return kPages[static_cast<std::size_t>(item)].symbol;
}

} // namespace sorvik::sidebar
