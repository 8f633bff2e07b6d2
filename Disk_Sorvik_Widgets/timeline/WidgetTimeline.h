#pragma once
// The running timeline of one placed widget: builds it, shows its entry, and builds it again when the
// timeline's reload date comes or when the host says the container changed. The timer runs on the
// executor it is given, so tests move time by hand.

#include "Disk_Sorvik_Widgets/timeline/Timeline.h"
#include "shared/core/Clock.h"
#include "shared/core/Executor.h"

#include <QObject>

#include <functional>

namespace sorvik {

class WidgetTimeline : public QObject
{
    Q_OBJECT
public:
    using Build = std::function<Timeline()>;

    WidgetTimeline(Build build, const Clock &clock, Executor &executor, QObject *parent = nullptr);
    ~WidgetTimeline() override;

    // Builds the timeline now and schedules the next build at its reload date.
    void reload();
    // A new way to build (another change line, say), applied at once.
    void setBuild(Build build);

    const DiskWidgetEntry &entry() const { return m_entry; }
    SystemTime reloadAfter() const { return m_timeline.reloadAfter; }

Q_SIGNALS:
    void entryChanged();

private:
    void schedule();

    Build m_build;
    const Clock &m_clock;
    Executor &m_executor;
    Timeline m_timeline;
    DiskWidgetEntry m_entry;
    Executor::TimerId m_timer = 0;
};

} // namespace sorvik
