#pragma once
// The widgets the host offers. Both share one kind, name and description: the configurable widget,
// offered in small, medium and large with a change line the user picks, and the fixed-week widget of
// desktops without widget configuration, which lists no family here and so is never offered.

#include "Disk_Sorvik_Widgets/bundle/WidgetConfiguration.h"

#include <vector>

namespace sorvik {

class DiskSorvikWidgets
{
public:
    DiskSorvikWidgets() = delete;

    static constexpr const char *kKind = "com.qetra.DiskSorvik.disk";

    // The configurable widget first, then the fixed one.
    static const std::vector<WidgetConfiguration> &widgets();
    static const WidgetConfiguration &configurableDiskWidget();
    static const WidgetConfiguration &diskWidget();
    // Those with at least one family, in order: what the gallery shows.
    static std::vector<WidgetConfiguration> offered();
};

} // namespace sorvik
