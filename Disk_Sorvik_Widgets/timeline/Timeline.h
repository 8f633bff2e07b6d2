#pragma once
// What a widget's provider hands the host: the entries to show, each from its date on, and when to ask
// for the next timeline.

#include "SorvikWidgetViews/widget/DiskWidgetEntry.h"

#include <chrono>
#include <vector>

namespace sorvik {

struct Timeline
{
    // How long a timeline stands before the host asks for a new one.
    static constexpr std::chrono::seconds kReloadInterval { 900 };

    std::vector<DiskWidgetEntry> entries;
    SystemTime reloadAfter;
};

// Why the host asks: a preview (the gallery) may be served sample data.
struct TimelineContext
{
    bool isPreview = false;
};

} // namespace sorvik
