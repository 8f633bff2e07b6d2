/*
 * Speaks a scan's start, phase changes and end through an Announcer. Job changes and progress
 * events arrive separately; m_scanning and m_phase remember what was last said, so repeated
 * signals stay silent.
 */
#include "Disk_Sorvik/frame/ScanAnnouncements.h"

#include "Disk_Sorvik/frame/ScanTexts.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikUI/accessibility/Announcer.h"
#include "SorvikUI/controls/QtText.h"

namespace sorvik {

ScanAnnouncements::ScanAnnouncements(ScanStore &scan, QWidget *window)
    : QObject(window)
    , m_scan(scan)
    , m_announcer(new Announcer(window))
{
    m_announcer->setObjectName(QStringLiteral("scan.announcements"));
    connect(&scan, &ScanStore::jobChanged, this, &ScanAnnouncements::jobChanged);
    connect(&scan.progress(), &ScanProgress::latestChanged, this, &ScanAnnouncements::progressed);
    jobChanged();
}

void ScanAnnouncements::jobChanged()
{
    const ScanJob &job = m_scan.job();
    const bool scanning = job.is(ScanJob::Kind::scanning);
    // Speaks just when scanning starts or ends, so a later move from failed to idle, for example,
    // says nothing.
    if (scanning == m_scanning)
        return;
    m_scanning = scanning;
    if (scanning) {
        // Remembering the opening phase keeps progressed() from saying it a second time.
        m_phase = ScanTexts::phase(m_scan.progress().latest());
        return say(m_phase);
    }
    switch (job.kind) {
    case ScanJob::Kind::stopped:
        return say("Scan stopped.");
    case ScanJob::Kind::failed:
        return say(job.message.empty() ? "The scan failed." : job.message);
    case ScanJob::Kind::idle:
        // An idle job right after scanning counts as a completed scan; the plain sentence serves
        // when there is no report to sum up.
        return say(m_scan.report() ? ScanTexts::finished(*m_scan.report()) : "Scan finished.");
    case ScanJob::Kind::scanning:
        break;
    }
}

void ScanAnnouncements::progressed()
{
    // Drops events that arrive outside a scan, so no phase is spoken after its end.
    if (!m_scanning)
        return;
    // Events come many times a second, most in the phase already announced.
    std::string phase = ScanTexts::phase(m_scan.progress().latest());
    if (phase == m_phase)
        return;
    m_phase = std::move(phase);
    say(m_phase);
}

void ScanAnnouncements::say(const std::string &text)
{
    m_announcer->announce(qtText(text));
}

} // namespace sorvik

#include "moc_ScanAnnouncements.cpp"
