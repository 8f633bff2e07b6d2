/*
 * Sets the usage ring beside three lines of text and fills them all from one capacity record. The
 * constructor only builds and arranges empty widgets, so nothing is shown in the labels until
 * setData is called. The ring receives the segments and shares the hovered slice, while the labels
 * receive finished texts.
 */
#include "Disk_Sorvik/overview/DriveSummary.h"

#include "Disk_Sorvik/overview/UsageRing.h"
#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/QtText.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvik {

DriveSummary::DriveSummary(HoveredSegment &hovered, QWidget *parent)
    : QWidget(parent)
    , m_ring(new UsageRing(hovered, this))
    , m_name(OverviewText::make(QString(), TextStyle::title2, OverviewText::Tone::primary, this))
    , m_used(OverviewText::make(QString(), TextStyle::title3, OverviewText::Tone::primary, this))
    , m_free(OverviewText::make(QString(), TextStyle::body, OverviewText::Tone::secondary, this))
{
    setObjectName(QStringLiteral("overview.driveSummary"));
    m_name->setFont(OverviewText::semibold(TextStyle::title2));
    m_name->setObjectName(QStringLiteral("overview.summary.name"));
    m_used->setObjectName(QStringLiteral("overview.summary.used"));
    m_free->setObjectName(QStringLiteral("overview.summary.free"));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // This stretch and the equal one after the labels keep the three lines vertically centred
    // beside the ring.
    texts->addStretch(1);
    for (QLabel *label : { m_name, m_used, m_free })
        texts->addWidget(label);
    texts->addStretch(1);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(m_ring, 0, Qt::AlignVCenter);
    row->addLayout(texts);
}

void DriveSummary::setData(const ScanReport::Capacity &capacity, std::vector<UsageSegment> segments,
                           const std::string &fallbackName)
{
    m_ring->setData(std::move(segments), capacity);
    // The fallback counts only when no volume name is present; a name that is present but empty is
    // still used.
    m_name->setText(qtText(PathText::shown(capacity.volumeName.value_or(fallbackName))));
    // Both values go into one arg call, so a marker inside the first text could not be replaced by
    // the second.
    m_used->setText(
        tr("%1 of %2 used").arg(qtText(Format::bytes(capacity.usedBytes)), qtText(Format::bytes(capacity.totalBytes))));
    m_free->setText(tr("%1 free").arg(qtText(Format::bytes(capacity.freeBytes))));
}

} // namespace sorvik

#include "moc_DriveSummary.cpp"
