/*
 * Reads the clock once per request and hands that moment to the sample entry or to the live
 * source.
 */
#include "Disk_Sorvik_Widgets/timeline/Provider.h"

#include "SorvikWidgetViews/sample/WidgetSample.h"

namespace sorvik {

// The clock is kept by reference, so it must outlive the provider.
Provider::Provider(const Clock &clock, LiveEntrySource source)
    : m_clock(clock)
    , m_source(std::move(source))
{ }

DiskWidgetEntry Provider::placeholder() const
{
    return WidgetSample::entry(m_clock.now());
}

DiskWidgetEntry Provider::snapshot(const TimelineContext &context) const
{
    const SystemTime now = m_clock.now();
    return context.isPreview ? WidgetSample::entry(now) : m_source.entry(now, kPeriod);
}

Timeline Provider::timeline(const TimelineContext &) const
{
    return m_source.timeline(m_clock.now(), kPeriod);
}

} // namespace sorvik
