/*
 * Serves a fixed table of rows to the list view. The selection is read from the navigation model
 * whenever a view asks, and hasPage is asked again for the flags, so neither is cached here. As
 * rows never come or go, dataChanged is the one signal needed: for the whole list when the
 * selection moves, for a single row when the Optimize count does.
 */
#include "Disk_Sorvik/shell/SidebarModel.h"

#include "SorvikKit/shell/NavigationModel.h"
#include "SorvikUI/controls/QtText.h"

namespace sorvik {

SidebarModel::SidebarModel(NavigationModel &navigation, std::function<bool(SidebarItem)> hasPage, QObject *parent)
    : QAbstractListModel(parent)
    , m_navigation(navigation)
    , m_hasPage(std::move(hasPage))
{
    connect(&m_navigation, &NavigationModel::selectionChanged, this, &SidebarModel::selectionChanged);
}

const std::vector<SidebarModel::Row> &SidebarModel::rows()
{
    // Built on first use and shared by all instances. The headers are only marked for translation
    // here; data() passes them through tr() when they are read.
    static const std::vector<Row> list {
        { SidebarItem::search },
        { std::nullopt, QT_TR_NOOP("Storage") },
        { SidebarItem::overview },
        { SidebarItem::largeFiles },
        { SidebarItem::apps },
        { SidebarItem::devtools },
        { SidebarItem::aiAgents },
        { SidebarItem::duplicates },
        { std::nullopt, QT_TR_NOOP("System") },
        { SidebarItem::optimize },
        { SidebarItem::activity },
    };
    return list;
}

const std::vector<SidebarItem> &SidebarModel::pinned()
{
    static const std::vector<SidebarItem> list { SidebarItem::cliAgents, SidebarItem::settings };
    return list;
}

int SidebarModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is one of the rows, and rows have no children.
    return parent.isValid() ? 0 : int(rows().size());
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row &row = rows()[std::size_t(index.row())];
    // A header answers HeaderRole with its text; a page row falls to the default branch and gives
    // an invalid value, which is how the delegate tells them apart.
    if (!row.item) {
        if (role == Qt::DisplayRole || role == HeaderRole)
            return tr(row.header);
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return qtText(sidebar::title(*row.item));
    case SelectedRole:
        return m_navigation.selection() == row.item;
    case BadgeRole:
        // Only Optimize counts something; the Activity row never shows a badge.
        return *row.item == SidebarItem::optimize ? m_worthFixing : 0;
    case SymbolRole:
        return qtText(sidebar::symbol(*row.item));
    default:
        return {};
    }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex &index) const
{
    const auto item = itemAt(index);
    // Headers have no item and so get no flags. The item is tested first because an empty optional
    // must not be dereferenced.
    return item && m_hasPage(*item) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QModelIndex SidebarModel::indexOf(SidebarItem item) const
{
    // A header's empty item equals no page, so headers are passed over. A page outside the table,
    // such as a pinned one, gives an invalid index.
    for (std::size_t i = 0; i < rows().size(); ++i)
        if (rows()[i].item == item)
            return index(int(i));
    return {};
}

std::optional<SidebarItem> SidebarModel::itemAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return std::nullopt;
    return rows()[std::size_t(index.row())].item;
}

void SidebarModel::setWorthFixingCount(int count)
{
    if (count == m_worthFixing)
        return;
    m_worthFixing = count;
    const QModelIndex row = indexOf(SidebarItem::optimize);
    emit dataChanged(row, row, { BadgeRole });
}

void SidebarModel::selectionChanged()
{
    // The row that was selected before is not known here, so the whole range is announced, rows 0
    // to 10.
    emit dataChanged(index(0), index(rowCount() - 1), { SelectedRole });
}

} // namespace sorvik

#include "moc_SidebarModel.cpp"
