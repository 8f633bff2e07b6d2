/*
 * Lays a spinner and three labels out in a row and rewrites the labels from the store's latest
 * progress event. A ProgressTicker signals when a redraw is due; refresh() then reads the event,
 * the start time and the clock afresh, so no progress is kept here. The phase goes straight to its
 * label, while the counters and the elapsed time pass through their throttled names.
 */
#include "Disk_Sorvik/frame/ScanProgressLine.h"

#include "Disk_Sorvik/frame/ProgressTicker.h"
#include "Disk_Sorvik/frame/ScanTexts.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/Spinner.h"

#include <QHBoxLayout>

namespace sorvik {

// The throttled names are built from the label pointers, so m_counters and m_elapsed must stay
// declared ahead of them in the class.
ScanProgressLine::ScanProgressLine(ScanStore &scan, const Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_scan(scan)
    , m_clock(clock)
    , m_shownSince(clock.now())
    , m_phase(OverviewText::make(QString(), TextStyle::body, OverviewText::Tone::primary, this))
    , m_counters(OverviewText::make(QString(), TextStyle::callout, OverviewText::Tone::secondary, this))
    , m_elapsed(OverviewText::make(QString(), TextStyle::callout, OverviewText::Tone::secondary, this))
    , m_countersName(m_counters, clock)
    , m_elapsedName(m_elapsed, clock)
{
    setObjectName(QStringLiteral("overview.scanning"));
    m_phase->setObjectName(QStringLiteral("overview.scanning.phase"));
    m_counters->setObjectName(QStringLiteral("overview.scanning.counters"));
    m_elapsed->setObjectName(QStringLiteral("overview.scanning.elapsed"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new Spinner(Spinner::kSmall, this));
    row->addWidget(m_phase);
    row->addWidget(m_counters);
    row->addStretch(1);
    row->addWidget(m_elapsed);

    connect(new ProgressTicker(scan.progress(), this), &ProgressTicker::due, this, &ScanProgressLine::refresh);
    // The labels are created empty, so they are filled once here instead of waiting for the first
    // tick.
    refresh();
}

void ScanProgressLine::refresh()
{
    const auto &latest = m_scan.progress().latest();
    m_phase->setText(qtText(ScanTexts::phase(latest)));
    m_countersName.setText(qtText(ScanTexts::counters(latest)));
    // m_shownSince, taken when this line was built, stands in while the store has no start time.
    m_elapsedName.setText(qtText(ScanTexts::elapsed(m_scan.scanStartedAt(), m_shownSince, m_clock.now())));
}

} // namespace sorvik

#include "moc_ScanProgressLine.cpp"
