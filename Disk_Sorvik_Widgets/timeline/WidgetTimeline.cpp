/*
 * Runs a loop with one pending timer: a build shows its first entry and sets the timer, which
 * builds again when it fires.
 */
#include "Disk_Sorvik_Widgets/timeline/WidgetTimeline.h"

#include <QPointer>

#include <algorithm>

namespace sorvik {

WidgetTimeline::WidgetTimeline(Build build, const Clock &clock, Executor &executor, QObject *parent)
    : QObject(parent)
    , m_build(std::move(build))
    , m_clock(clock)
    , m_executor(executor)
{
    reload();
}

WidgetTimeline::~WidgetTimeline()
{
    m_executor.cancel(m_timer);
}

void WidgetTimeline::setBuild(Build build)
{
    m_build = std::move(build);
    reload();
}

void WidgetTimeline::reload()
{
    m_timeline = m_build();
    // A timeline without entries leaves the widget showing what it showed.
    if (!m_timeline.entries.empty())
        m_entry = m_timeline.entries.front();
    schedule();
    emit entryChanged();
}

void WidgetTimeline::schedule()
{
    // Without this, a reload before the due time would leave the old timer running beside the new
    // one.
    m_executor.cancel(m_timer);
    const auto wait = std::chrono::duration_cast<Executor::Duration>(m_timeline.reloadAfter - m_clock.now());
    QPointer<WidgetTimeline> self(this);
    // A reload date already past gives a negative wait, raised here to zero.
    m_timer = m_executor.postAfter(std::max(wait, Executor::Duration::zero()), [self] {
        if (self)
            self->reload();
    });
}

} // namespace sorvik

#include "moc_WidgetTimeline.cpp"
