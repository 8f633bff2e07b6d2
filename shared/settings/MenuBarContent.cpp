/*
 * Answers three questions about a menu bar choice: its title, which number it shows and whether it
 * includes the graph. The answers are kept separately, so a new choice has to be added to each
 * function.
 */
#include "shared/settings/MenuBarContent.h"

namespace sorvik::menubarcontent {

std::string_view title(MenuBarContent content)
{
    switch (content) {
    case MenuBarContent::percent:
        return "Percentage used";
    case MenuBarContent::percentAndActivity:
        return "Percentage used and activity";
    case MenuBarContent::free:
        return "Free space";
    case MenuBarContent::freeAndActivity:
        return "Free space and activity";
    case MenuBarContent::activity:
        return "Disk activity";
    }
    // Reached only by a value outside the enumerators; the title is then empty.
    return {};
}

std::optional<MenuBarContentNumber> number(MenuBarContent content)
{
    switch (content) {
    case MenuBarContent::percent:
    case MenuBarContent::percentAndActivity:
        return MenuBarContentNumber::percent;
    case MenuBarContent::free:
    case MenuBarContent::freeAndActivity:
        return MenuBarContentNumber::free;
    case MenuBarContent::activity:
        // Activity alone has no number, so the caller gets nothing.
        break;
    }
    return std::nullopt;
}

bool showsGraph(MenuBarContent content)
{
    return content == MenuBarContent::percentAndActivity || content == MenuBarContent::freeAndActivity ||
        content == MenuBarContent::activity;
}

} // namespace sorvik::menubarcontent
