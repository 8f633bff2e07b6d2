#pragma once
// What a widget of the host declares: its kind, the name and description the gallery shows, the
// families it is offered in, and whether the user can change its change line.

#include "Disk_Sorvik_Widgets/bundle/WidgetFamily.h"

#include <string>
#include <vector>

namespace sorvik {

struct WidgetConfiguration
{
    std::string kind;
    std::string displayName;
    std::string description;
    std::vector<WidgetFamily> families;
    bool configurable = false;

    bool operator==(const WidgetConfiguration &) const = default;
};

} // namespace sorvik
