/*
 * Keeps its own copy of the store's groups that pass the search and answers the view from that
 * copy. Ticks are not kept here: data() asks the store for them and toggle() hands a change to the
 * store. New leftovers or a new search text rebuild the rows inside a model reset, while a changed
 * tick only announces new check states, so the view keeps its scroll position and current row.
 */
#include "Disk_Sorvik/apps/LeftoversModel.h"

#include "SorvikKit/apps/AppsStore.h"

namespace sorvik {

LeftoversModel::LeftoversModel(AppsStore &apps, QObject *parent)
    : QAbstractListModel(parent)
    , m_apps(apps)
{
    connect(&m_apps, &AppsStore::leftoversChanged, this, &LeftoversModel::rebuild);
    connect(&m_apps, &AppsStore::checkedLeftoversChanged, this, [this] {
        // With no rows the last index would be row -1, which is invalid, so nothing is announced.
        if (!m_groups.empty())
            emit dataChanged(index(0), index(int(m_groups.size()) - 1), { Qt::CheckStateRole });
    });
    rebuild();
}

bool LeftoversModel::matches(const DeletedAppLeftovers::Group &group, const QString &search)
{
    return search.isEmpty() || QString::fromStdString(group.bundleId).contains(search, Qt::CaseInsensitive);
}

void LeftoversModel::setSearch(const QString &text)
{
    // The same text again would reset the model for nothing, and a reset drops the view's current
    // row.
    if (text == m_search)
        return;
    m_search = text;
    rebuild();
}

void LeftoversModel::rebuild()
{
    beginResetModel();
    m_groups.clear();
    if (const auto &leftovers = m_apps.leftovers()) {
        for (const auto &group : leftovers->groups) {
            if (matches(group, m_search))
                m_groups.push_back(group);
        }
    }
    endResetModel();
}

void LeftoversModel::toggle(int row)
{
    // Both bounds are checked before the row is used, and a group that can't be deleted is left
    // alone, so Space on such a row does nothing.
    if (row >= 0 && row < int(m_groups.size()) && AppsStore::isDeletable(m_groups[std::size_t(row)]))
        m_apps.toggleLeftover(m_groups[std::size_t(row)].bundleId);
}

int LeftoversModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_groups.size());
}

QVariant LeftoversModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_groups.size()))
        return {};
    const auto &group = m_groups[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(group.bundleId);
    case Qt::AccessibleTextRole:
        return tr("Delete the leftovers of %1").arg(QString::fromStdString(group.bundleId));
    case Qt::CheckStateRole:
        if (!AppsStore::isDeletable(group))
            return {};
        return m_apps.checkedLeftovers().contains(group.bundleId) ? Qt::Checked : Qt::Unchecked;
    case kGroupRole:
        // The pointer leads into m_groups, so it holds only until the next rebuild() and must not
        // be kept.
        return QVariant::fromValue(&group);
    default:
        return {};
    }
}

bool LeftoversModel::setData(const QModelIndex &index, const QVariant &, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid())
        return false;
    toggle(index.row());
    return true;
}

Qt::ItemFlags LeftoversModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Rows are never selectable, and a group that can't be deleted gets no check box: data()
    // returns no check state for it either.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (AppsStore::isDeletable(m_groups[std::size_t(index.row())]))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

} // namespace sorvik

#include "moc_LeftoversModel.cpp"
