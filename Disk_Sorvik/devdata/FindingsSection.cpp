/*
 * Turns a section into a tree of list items ready for a model. header() makes the bare row,
 * project() and items() dress it up, and both hang the finding rows under the row's first item.
 * The selection and the enabled flag are only passed through to those finding rows. The returned
 * top row belongs to no model yet, so the caller has to take it over.
 */
#include "Disk_Sorvik/devdata/FindingsSection.h"

#include "Disk_Sorvik/devdata/FindingRow.h"
#include "SorvikUI/controls/ToolIcon.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

#include <QStandardItem>

namespace sorvik {

QList<QStandardItem *> FindingsSection::header(const QString &title, std::uint64_t bytes)
{
    QList<QStandardItem *> row;
    // Each column gets an item, even one that stays without text, so the row can be indexed by
    // column.
    for (int column = 0; column < FindingRow::columnCount; ++column) {
        auto *item = new QStandardItem;
        item->setEditable(false);
        row << item;
    }
    row[FindingRow::titleColumn]->setText(title);
    row[FindingRow::sizeColumn]->setText(QString::fromStdString(Format::bytes(bytes)));
    row[FindingRow::sizeColumn]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

QList<QStandardItem *> FindingsSection::project(const DeveloperProject &project, const FindingSelection &selection,
                                                bool enabled)
{
    QList<QStandardItem *> row = header(QString::fromStdString(PathText::shown(project.name)), project.totalBytes);
    const QString id = QString::fromStdString(project.id);
    // The id and the path go on the items of all columns, so a lookup or a tooltip works wherever
    // in the row the pointer is.
    for (QStandardItem *item : row) {
        item->setData(id, kProjectRole);
        item->setToolTip(QString::fromStdString(PathText::shown(project.path)));
    }
    // Children hang on the first item because a QTreeView shows only the children of column 0.
    for (const Finding &finding : project.items)
        row.front()->appendRow(FindingRow::items(finding, selection, enabled));
    return row;
}

QList<QStandardItem *> FindingsSection::items(const FindingSection &section, const FindingSelection &selection,
                                              bool enabled)
{
    const QString title = QString::fromStdString(section.title);
    QList<QStandardItem *> row = header(title, section.totalBytes);
    QFont headline = Typography::font(TextStyle::headline);
    row.front()->setFont(headline);
    row.back()->setFont(headline);
    // The section's title doubles as the key of the icon lookup, so rewording a title can lose its
    // icon.
    if (!section.isProjects()) {
        // An unknown tool keeps an empty icon of the same size, so the titles stay aligned.
        const QIcon icon = ToolIcon::image(title).icon;
        row.front()->setIcon(icon.isNull() ? QIcon() : icon);
    }
    for (const DeveloperProject &each : section.projects)
        row.front()->appendRow(project(each, selection, enabled));
    for (const Finding &finding : section.items)
        row.front()->appendRow(FindingRow::items(finding, selection, enabled));
    return row;
}

} // namespace sorvik
