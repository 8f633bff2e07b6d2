/*
 * Stacks a spinner and three labels in a centred column and keeps two of the labels up to date
 * while the scan runs. Each due signal of the ProgressTicker leads to refresh(), which reads the
 * store's latest event and the clock and sets the phase and the progress line. The text about the
 * previous scan is set once in the constructor and does not change after that.
 */
#include "Disk_Sorvik/frame/ScanningView.h"

#include "Disk_Sorvik/frame/ProgressTicker.h"
#include "Disk_Sorvik/frame/ScanTexts.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/Spinner.h"

#include <QVBoxLayout>

namespace sorvik {

ScanningView::ScanningView(ScanStore &scan, const Clock &clock, std::optional<ScanReport> previous, QWidget *parent)
    : QWidget(parent)
    , m_scan(scan)
    , m_clock(clock)
    , m_shownSince(clock.now())
    , m_phase(OverviewText::make(QString(), TextStyle::title3, OverviewText::Tone::primary, this))
    , m_line(OverviewText::make(QString(), TextStyle::callout, OverviewText::Tone::secondary, this))
    , m_lastScan(OverviewText::make(previous ? qtText(ScanTexts::lastScan(*previous)) : QString(), TextStyle::callout,
                                    OverviewText::Tone::secondary, this))
    , m_lineName(m_line, clock)
{
    setObjectName(QStringLiteral("overview.scanning"));
    m_phase->setObjectName(QStringLiteral("overview.scanning.phase"));
    m_line->setObjectName(QStringLiteral("overview.scanning.progress"));
    m_lastScan->setObjectName(QStringLiteral("overview.scanning.lastScan"));
    // A hidden label takes no room in the column, whereas an empty visible one would still add its
    // height and a spacing.
    m_lastScan->setVisible(previous.has_value());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(20);
    // This stretch and the equal one after the labels share the spare height, which centres the
    // content vertically.
    column->addStretch(1);
    column->addWidget(new Spinner(32, this), 0, Qt::AlignHCenter);
    for (QLabel *label : { m_phase, m_line, m_lastScan })
        column->addWidget(label, 0, Qt::AlignHCenter);
    column->addStretch(1);

    connect(new ProgressTicker(scan.progress(), this), &ProgressTicker::due, this, &ScanningView::refresh);
    refresh();
}

void ScanningView::refresh()
{
    // The constructor's own call counts too, so the number is already 1 before the first tick.
    ++m_redraws;
    const auto &latest = m_scan.progress().latest();
    m_phase->setText(qtText(ScanTexts::phase(latest)));
    // Counters and time form one string on one label, so a single ThrottledName covers both.
    m_lineName.setText(qtText(ScanTexts::counters(latest) + " · " +
                              ScanTexts::elapsed(m_scan.scanStartedAt(), m_shownSince, m_clock.now())));
}

} // namespace sorvik

#include "moc_ScanningView.cpp"
