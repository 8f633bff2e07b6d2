#pragma once
// The timelines of the configurable widget: as the fixed widget's, with the change line the widget's
// configuration names (none for "Off").

#include "Disk_Sorvik_Widgets/bundle/ChangeIntent.h"
#include "Disk_Sorvik_Widgets/timeline/LiveEntrySource.h"
#include "shared/core/Clock.h"

namespace sorvik {

class ConfigurableProvider
{
public:
    ConfigurableProvider(const Clock &clock, LiveEntrySource source);

    DiskWidgetEntry placeholder() const;
    DiskWidgetEntry snapshot(const ChangeIntent &configuration, const TimelineContext &context) const;
    Timeline timeline(const ChangeIntent &configuration, const TimelineContext &context) const;

private:
    const Clock &m_clock;
    LiveEntrySource m_source;
};

} // namespace sorvik
