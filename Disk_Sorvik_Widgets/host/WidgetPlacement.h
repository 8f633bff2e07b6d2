#pragma once
// One widget the user placed on the desktop: its size, where its top-left corner stands, and the change
// line it shows. The id keeps it apart from the others through restarts.

#include "Disk_Sorvik_Widgets/bundle/ChangeIntent.h"
#include "SorvikWidgetViews/widget/WidgetSize.h"

#include <string>

namespace sorvik {

struct WidgetPlacement
{
    std::string id;
    WidgetSize size = WidgetSize::medium;
    int x = 0;
    int y = 0;
    ChangeIntent configuration;

    bool operator==(const WidgetPlacement &) const = default;
};

} // namespace sorvik
