/*
 * Shows a running scan as one line of text beside a small indicator. Each change of the scan's
 * progress leads to refresh(), which asks words() for the whole line again, so no counts are kept
 * here.
 */
#include "Disk_Sorvik/apps/AppsScanLine.h"

#include "Disk_Sorvik/apps/AppsLabels.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikUI/controls/BusyIndicator.h"
#include "SorvikUI/theme/Theme.h"
#include "shared/text/Format.h"

#include <QHBoxLayout>
#include <QLabel>

namespace sorvik {

AppsScanLine::AppsScanLine(ScanStore &scan, QWidget *parent)
    : QWidget(parent)
    , m_scan(scan)
    , m_busy(new BusyIndicator(12, Theme::inkSecondary.resolve(Look::light), this))
    , m_text(
          AppsLabels::make({}, TextStyle::callout, AppsLabels::Tone::secondary, this, QStringLiteral("scanLine.text")))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_busy);
    row->addWidget(m_text, 1);
    connect(&m_scan.progress(), &ScanProgress::latestChanged, this, &AppsScanLine::refresh);
    refresh();
}

QString AppsScanLine::words() const
{
    const auto &latest = m_scan.progress().latest();
    if (!latest)
        return tr("Scanning…");
    // Takes the field as a member pointer so both counts share one rule: a count the event does
    // not carry reads as 0.
    const auto count = [&](std::optional<std::uint64_t> ProgressEvent::*field) {
        return ((*latest).*field).value_or(0);
    };
    // Any phase other than summarizing or saving reads as reading folders.
    const QString phase = latest->phase == ProgressEvent::Phase::Summarizing ? tr("Summarizing…")
        : latest->phase == ProgressEvent::Phase::Saving                      ? tr("Saving…")
                                                                             : tr("Reading folders…");
    return phase + QStringLiteral("  ") +
        QString::fromStdString(Format::files(count(&ProgressEvent::filesSeen)) + " · " +
                               Format::bytes(count(&ProgressEvent::allocatedBytes)) + " found");
}

void AppsScanLine::refresh()
{
    // Resolved again on each refresh, because the constructor only had the light colour to give.
    m_busy->setColor(Theme::inkSecondary.resolve(this));
    m_text->setText(words());
}

} // namespace sorvik
