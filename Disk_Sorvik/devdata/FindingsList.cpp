/*
 * Shows sections, projects and findings as a tree and reports ticks without deciding them. show()
 * either rebuilds the rows or, when the sections are the same as before, only updates the ticks. A
 * user's tick is undone at once and sent out as toggled(); the owner changes the selection and
 * calls show() again. m_updating marks the list's own changes to the model, so that itemChanged()
 * does not take them for the user's.
 */
#include "Disk_Sorvik/devdata/FindingsList.h"

#include "Disk_Sorvik/devdata/FindingMenu.h"
#include "Disk_Sorvik/devdata/FindingRow.h"
#include "Disk_Sorvik/devdata/FindingRowDelegate.h"
#include "Disk_Sorvik/devdata/FindingsSection.h"

#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>

namespace sorvik {
FindingsList::FindingsList(ShowInFiles showInFiles, QWidget *parent)
    : QTreeView(parent)
    , m_showInFiles(std::move(showInFiles))
    , m_rows(new QStandardItemModel(this))
{
    m_rows->setColumnCount(FindingRow::columnCount);
    setModel(m_rows);
    setHeaderHidden(true);
    // Findings are two lines high and other rows one, so the view must ask for each row's height.
    setUniformRowHeights(false);
    setItemDelegateForColumn(FindingRow::titleColumn, new FindingRowDelegate(this));
    setTextElideMode(Qt::ElideMiddle);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A single click already opens or closes a project; a double click doing so too would work
    // against it.
    setExpandsOnDoubleClick(false);
    setFrameShape(QFrame::NoFrame);
    setIconSize(QSize(20, 20));
    setContextMenuPolicy(Qt::CustomContextMenu);
    header()->setStretchLastSection(false);
    // Badge and path are drawn under and beside the title, so only title and size take columns.
    header()->setSectionResizeMode(FindingRow::titleColumn, QHeaderView::Stretch);
    header()->setSectionResizeMode(FindingRow::sizeColumn, QHeaderView::ResizeToContents);
    setColumnHidden(FindingRow::badgeColumn, true);
    setColumnHidden(FindingRow::pathColumn, true);
    setAccessibleName(QStringLiteral("Findings"));
    connect(m_rows, &QStandardItemModel::itemChanged, this, &FindingsList::itemChanged);
    connect(this, &QTreeView::clicked, this, &FindingsList::clickedRow);
    connect(this, &QWidget::customContextMenuRequested, this, &FindingsList::showMenu);
}

// Walks depth first, each parent before its children, and visits the title item of every row at
// any depth. The starting item itself is not visited.
template<typename Visit> void FindingsList::eachRow(QStandardItem *parent, Visit visit) const
{
    for (int row = 0; row < parent->rowCount(); ++row) {
        QStandardItem *item = parent->child(row, FindingRow::titleColumn);
        visit(item);
        eachRow(item, visit);
    }
}

void FindingsList::show(const std::vector<FindingSection> &sections, const FindingSelection &selection, bool enabled)
{
    // Equal sections keep their rows, so open projects, the selected row and the scroll position
    // survive a mere change of ticks.
    if (sections == m_shown)
        return updateTicks(selection, enabled);
    rebuild(sections, selection, enabled);
}

// New rows start out closed, so the ids of open projects are collected before the old rows go and
// are opened again at the end. Sections are all expanded; a project that was closed or is new
// stays closed, and an id that no longer exists matches no row.
void FindingsList::rebuild(const std::vector<FindingSection> &sections, const FindingSelection &selection, bool enabled)
{
    std::set<QString> open;
    eachRow(m_rows->invisibleRootItem(), [&](QStandardItem *item) {
        if (const QString id = item->data(FindingsSection::kProjectRole).toString(); !id.isEmpty())
            if (isExpanded(item->index()))
                open.insert(id);
    });
    m_updating = true;
    m_rows->removeRows(0, m_rows->rowCount());
    for (const FindingSection &section : sections)
        m_rows->appendRow(FindingsSection::items(section, selection, enabled));
    m_updating = false;
    m_shown = sections;
    for (int row = 0; row < m_rows->rowCount(); ++row)
        expand(m_rows->index(row, 0));
    for (const QString &id : open)
        setProjectOpen(id, true);
}

// Setting the tick or the enabled state makes the model emit itemChanged; without the flag each
// such change would be sent out as a user's tick. Rows that cannot be ticked are left as they were
// built.
void FindingsList::updateTicks(const FindingSelection &selection, bool enabled)
{
    m_updating = true;
    eachRow(m_rows->invisibleRootItem(), [&](QStandardItem *item) {
        if (!item->isCheckable())
            return;
        const bool ticked = selection.paths.contains(item->data(FindingRow::kPathRole).toString().toStdString());
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        item->setEnabled(enabled);
    });
    m_updating = false;
}

// Returns the first row in tree order that has this path, or null when there is none.
QStandardItem *FindingsList::titleItem(const QString &path) const
{
    QStandardItem *found = nullptr;
    eachRow(m_rows->invisibleRootItem(), [&](QStandardItem *item) {
        if (!found && item->data(FindingRow::kPathRole).toString() == path)
            found = item;
    });
    return found;
}

// For a user's tick on an empty box the item arrives here as Checked, is set back to Unchecked and
// toggled() goes out; the box fills when show() next finds the path in the selection. Setting it
// back needs the flag, or this slot would call itself again without end.
void FindingsList::itemChanged(QStandardItem *item)
{
    if (m_updating || !item->isCheckable())
        return;
    const QString path = item->data(FindingRow::kPathRole).toString();
    // The store flips the tick and the list shows what it decided.
    m_updating = true;
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    m_updating = false;
    emit toggled(path);
}

// An id that is not in the tree counts as closed.
bool FindingsList::isProjectOpen(const QString &projectId) const
{
    bool open = false;
    eachRow(m_rows->invisibleRootItem(), [&](QStandardItem *item) {
        if (item->data(FindingsSection::kProjectRole).toString() == projectId)
            open = isExpanded(item->index());
    });
    return open;
}

void FindingsList::setProjectOpen(const QString &projectId, bool open)
{
    eachRow(m_rows->invisibleRootItem(), [&](QStandardItem *item) {
        if (item->data(FindingsSection::kProjectRole).toString() == projectId)
            setExpanded(item->index(), open);
    });
}

// The click may land in the size column, so the row's title item is looked up first: it is the one
// asked for the project id and the one that expands. Rows without a project id do nothing.
void FindingsList::clickedRow(const QModelIndex &index)
{
    const QModelIndex title = index.siblingAtColumn(FindingRow::titleColumn);
    if (!title.data(FindingsSection::kProjectRole).isNull())
        setExpanded(title, !isExpanded(title));
}

// Works for an index in any column of a finding, as the path is on every item of its row. An
// invalid index and rows without a path get no menu.
QStringList FindingsList::menuItems(const QModelIndex &index) const
{
    if (!index.isValid() || index.data(FindingRow::kPathRole).isNull())
        return {};
    return FindingMenu::items();
}

// The position comes in the viewport's coordinates, which is what indexAt() expects and why the
// viewport maps it to the screen. Empty space and rows without a menu are left out first, so no
// empty menu pops up.
void FindingsList::showMenu(const QPoint &at)
{
    const QModelIndex index = indexAt(at);
    if (menuItems(index).isEmpty())
        return;
    QMenu menu(this);
    FindingMenu::fill(menu, index.data(FindingRow::kPathRole).toString(), m_showInFiles);
    menu.exec(viewport()->mapToGlobal(at));
}

} // namespace sorvik

#include "moc_FindingsList.cpp"
