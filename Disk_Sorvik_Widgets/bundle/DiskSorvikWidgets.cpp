/*
 * Builds the widget declarations once, on first use, and hands them out by reference. The full
 * list holds copies of the two, and offered() filters that list into a new vector at each call.
 */
#include "Disk_Sorvik_Widgets/bundle/DiskSorvikWidgets.h"

namespace sorvik {
namespace {

const char *kDisplayName = "Disk";
const char *kDescription = "Used space, what's safe to clean, and disk activity.";

} // namespace

const WidgetConfiguration &DiskSorvikWidgets::configurableDiskWidget()
{
    static const WidgetConfiguration widget { kKind,
                                              kDisplayName,
                                              kDescription,
                                              { WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                                                WidgetFamily::systemLarge },
                                              true };
    return widget;
}

const WidgetConfiguration &DiskSorvikWidgets::diskWidget()
{
    static const WidgetConfiguration widget { kKind, kDisplayName, kDescription, {}, false };
    return widget;
}

const std::vector<WidgetConfiguration> &DiskSorvikWidgets::widgets()
{
    static const std::vector<WidgetConfiguration> all { configurableDiskWidget(), diskWidget() };
    return all;
}

std::vector<WidgetConfiguration> DiskSorvikWidgets::offered()
{
    std::vector<WidgetConfiguration> shown;
    for (const auto &widget : widgets()) {
        // Of the two widgets listed, the configurable one has three families and passes; the fixed
        // one has none and is left out, so the result holds one widget.
        if (!widget.families.empty())
            shown.push_back(widget);
    }
    return shown;
}

} // namespace sorvik
