/*
 * Answers for a widget by reading the clock, turning its change option into a period and passing
 * both to the entry source; placeholders and previews get the sample entry instead.
 */
#include "Disk_Sorvik_Widgets/timeline/ConfigurableProvider.h"

#include "SorvikWidgetViews/sample/WidgetSample.h"

namespace sorvik {

ConfigurableProvider::ConfigurableProvider(const Clock &clock, LiveEntrySource source)
    : m_clock(clock)
    , m_source(std::move(source))
{ }

DiskWidgetEntry ConfigurableProvider::placeholder() const
{
    return WidgetSample::entry(m_clock.now());
}

DiskWidgetEntry ConfigurableProvider::snapshot(const ChangeIntent &configuration, const TimelineContext &context) const
{
    const SystemTime now = m_clock.now();
    // Returns before the source is asked, so a preview shows no real data.
    if (context.isPreview)
        return WidgetSample::entry(now);
    return m_source.entry(now, changeoption::period(configuration.change));
}

Timeline ConfigurableProvider::timeline(const ChangeIntent &configuration, const TimelineContext &) const
{
    return m_source.timeline(m_clock.now(), changeoption::period(configuration.change));
}

} // namespace sorvik
