#pragma once
// The timelines of the fixed widget: the change over the last week, live entries from the container,
// and the sample entry where a preview or placeholder is wanted.

#include "Disk_Sorvik_Widgets/timeline/LiveEntrySource.h"
#include "shared/core/Clock.h"

namespace sorvik {

class Provider
{
public:
    static constexpr ChangePeriod kPeriod = ChangePeriod::week;

    Provider(const Clock &clock, LiveEntrySource source);

    DiskWidgetEntry placeholder() const;
    // The sample entry for a preview, else the live entry for now.
    DiskWidgetEntry snapshot(const TimelineContext &context) const;
    // Always live, a preview too.
    Timeline timeline(const TimelineContext &context) const;

private:
    const Clock &m_clock;
    LiveEntrySource m_source;
};

} // namespace sorvik
