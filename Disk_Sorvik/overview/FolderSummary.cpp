/*
 * Stacks a semibold title above a size line, both empty until setData fills them with texts the
 * caller has already formatted.
 */
#include "Disk_Sorvik/overview/FolderSummary.h"

#include "SorvikUI/controls/OverviewText.h"

#include <QVBoxLayout>

namespace sorvik {

FolderSummary::FolderSummary(QWidget *parent)
    : QWidget(parent)
    , m_title(OverviewText::make(QString(), TextStyle::title2, OverviewText::Tone::primary, this))
    , m_size(OverviewText::make(QString(), TextStyle::title3, OverviewText::Tone::primary, this))
{
    setObjectName(QStringLiteral("overview.folderSummary"));
    m_title->setFont(OverviewText::semibold(TextStyle::title2));
    m_title->setObjectName(QStringLiteral("overview.summary.name"));
    m_size->setObjectName(QStringLiteral("overview.summary.size"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_title);
    column->addWidget(m_size);
}

void FolderSummary::setData(const QString &title, const QString &size)
{
    m_title->setText(title);
    m_size->setText(size);
    // Joins both texts, for example "Photos, 12 GB", so that assistive technologies can present
    // the header as one item. It is set on each call to keep it in step with the labels.
    setAccessibleName(title + QStringLiteral(", ") + size);
}

} // namespace sorvik

#include "moc_FolderSummary.cpp"
