/*
 * Serves the sets to a Qt list view from its own copy of the groups, where row i is group i. Rows
 * change through setGroups, which resets the whole model; data and rowOf read the same vector, so
 * a row number holds until the next reset. Texts are built on each request.
 */
#include "Disk_Sorvik/files/DuplicateSetsModel.h"

#include "SorvikUI/controls/QtText.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

namespace sorvik {

DuplicateSetsModel::DuplicateSetsModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void DuplicateSetsModel::setGroups(const std::vector<DuplicatesResult::Group> &groups)
{
    if (groups == m_groups)
        return;
    // The vector has to change between these two calls, since views drop their old indexes on the
    // reset.
    beginResetModel();
    m_groups = groups;
    endResetModel();
}

std::optional<int> DuplicateSetsModel::rowOf(const std::string &sha256) const
{
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i].sha256 == sha256)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

int DuplicateSetsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_groups.size());
}

QString DuplicateSetsModel::title(const DuplicatesResult::Group &group)
{
    return qtText(PathText::shown(group.name()));
}

QString DuplicateSetsModel::subtitle(const DuplicatesResult::Group &group)
{
    return tr("%1 of %2").arg(qtText(Format::copies(group.members.size())), qtText(Format::bytes(group.sizeBytes)));
}

QVariant DuplicateSetsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto &group = m_groups[static_cast<std::size_t>(index.row())];
    const QString reclaim = qtText(Format::bytes(group.reclaimableBytes));
    switch (role) {
    case Qt::DisplayRole:
        return title(group);
    case SubtitleRole:
        return subtitle(group);
    case ReclaimRole:
        return reclaim;
    case ShaRole:
        // DuplicateSets reads this role to tell the store which set was picked.
        return qtText(group.sha256);
    case Qt::ToolTipRole:
        return tr("Deleting every copy but one frees %1.").arg(reclaim);
    case Qt::AccessibleTextRole:
        // One arg call fills all three places in a single pass, so a file name containing "%2" is
        // not filled in again.
        return tr("%1, %2, %3").arg(title(group), subtitle(group), reclaim);
    default:
        return {};
    }
}

} // namespace sorvik

#include "moc_DuplicateSetsModel.cpp"
