/*
 * Turns a finding into a row of four items: title, badge, path and size. The title item also
 * carries the path and the badge under roles of their own, so the first column alone holds what is
 * needed to draw them. badge() picks the mark and takes its help from explanation(), and
 * FindingSelection decides whether the row gets a tick box.
 */
#include "Disk_Sorvik/devdata/FindingRow.h"

#include "shared/text/Format.h"
#include "shared/text/PathText.h"

#include <QStandardItem>

namespace sorvik {

// Joins the parts that exist with a space, so "Old logs." and "Made again." give "Old logs. Made
// again."; with neither, the result is empty.
QString FindingRow::explanation(const Finding &finding)
{
    QStringList parts;
    if (!finding.explanation.empty())
        parts << QString::fromStdString(finding.explanation);
    if (finding.regenerates)
        parts << QString::fromStdString(*finding.regenerates);
    return parts.join(QLatin1Char(' '));
}

std::optional<FindingRow::Badge> FindingRow::badge(const Finding &finding)
{
    // Safety comes before exclusion: an excluded finding marked keep shows "Keep", not "Excluded".
    switch (finding.safety) {
    case Safety::review:
        return Badge { QStringLiteral("Review"), explanation(finding) };
    case Safety::keep:
        return Badge { QStringLiteral("Keep"), explanation(finding) };
    default:
        break;
    }
    if (finding.excluded)
        return Badge { QStringLiteral("Excluded"), QStringLiteral("Excluded from cleaning in Overview.") };
    return std::nullopt;
}

// The items belong to no model yet; the caller owns them until it adds the row to one.
QList<QStandardItem *> FindingRow::items(const Finding &finding, const FindingSelection &selection, bool enabled)
{
    const QString path = QString::fromStdString(finding.path.display);
    const QString shownPath = QString::fromStdString(PathText::shown(finding.path.display));
    auto *title = new QStandardItem(QString::fromStdString(finding.title));
    title->setEditable(false);
    title->setToolTip(shownPath);
    title->setData(shownPath, kSubtitleRole);
    // A row that cannot be ticked keeps an empty box's room through the view's indentation of its text.
    if (FindingSelection::canTick(finding)) {
        title->setCheckable(true);
        title->setCheckState(selection.isTicked(finding) ? Qt::Checked : Qt::Unchecked);
        // The enabled flag reaches only rows with a tick box; the others stay enabled.
        title->setEnabled(enabled);
        title->setData(QString::fromStdString(finding.title), Qt::AccessibleTextRole);
    }
    auto *badgeItem = new QStandardItem;
    if (const auto shown = badge(finding)) {
        badgeItem->setText(shown->label);
        badgeItem->setToolTip(shown->help);
        title->setData(shown->label, kBadgeRole);
        title->setData(shown->help, kBadgeHelpRole);
    }
    auto *pathItem = new QStandardItem(shownPath);
    pathItem->setToolTip(shownPath);
    auto *size = new QStandardItem(QString::fromStdString(Format::bytes(finding.allocatedBytes)));
    size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QList<QStandardItem *> row { title, badgeItem, pathItem, size };
    for (QStandardItem *item : row) {
        item->setEditable(false);
        // Lossy paths are never handed to the file manager or copied: the row carries no path to act on.
        if (!finding.path.lossy)
            item->setData(path, kPathRole);
    }
    return row;
}

} // namespace sorvik
