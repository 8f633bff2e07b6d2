/*
 * Shows the table model as a flat, sortable list and keeps its selected row and the store's
 * selected app in step. Store changes and model resets run showSelection(), which moves the row; a
 * move by the user runs selectionMoved(), which writes to the store. The m_showing flag keeps the
 * first from setting off the second.
 */
#include "Disk_Sorvik/apps/AppsTable.h"

#include "Disk_Sorvik/apps/AppsLabels.h"
#include "Disk_Sorvik/apps/AppsTableModel.h"
#include "SorvikKit/apps/AppsStore.h"
#include "SorvikUI/theme/Typography.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace sorvik {
namespace {

// Draws the version in the secondary ink.
class SecondaryText : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor secondary = option->palette.color(QPalette::PlaceholderText);
        // Only the normal text colour changes; the highlighted text colour of a selected row is
        // left alone.
        option->palette.setColor(QPalette::Text, secondary);
    }
};

} // namespace

AppsTable::AppsTable(AppsStore &apps, AppsTableModel &model, QWidget *parent)
    : QTreeView(parent)
    , m_apps(apps)
    , m_model(model)
{
    setObjectName(QStringLiteral("apps.table"));
    setAccessibleName(tr("Apps"));
    // Has to come before the header and selection set-up below: it gives the header its sections
    // and the view its selection model.
    setModel(&m_model);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(18, 18));
    setMinimumWidth(kMinimumWidth);
    setItemDelegateForColumn(AppsTableModel::version, new SecondaryText(this));

    QHeaderView *header = this->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(AppsTableModel::tick, QHeaderView::Fixed);
    header->resizeSection(AppsTableModel::tick, kTickWidth);
    header->setSectionResizeMode(AppsTableModel::name, QHeaderView::Stretch);
    header->setSectionResizeMode(AppsTableModel::version, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(AppsTableModel::size, QHeaderView::ResizeToContents);
    header->setSortIndicatorShown(true);
    setSortingEnabled(true);
    // Enabling sorting asks for a sort by the header's current section, and the model refuses the
    // tick column. Its own column and order, at first size descending, are then put into the
    // header here.
    header->setSortIndicator(m_model.sortColumn(), m_model.sortOrder());

    // A reset drops the view's selection, so it is set again from the store. Connected after
    // setModel(), this runs once the view has handled the reset itself.
    connect(&m_model, &QAbstractItemModel::modelReset, this, &AppsTable::showSelection);
    connect(&m_apps, &AppsStore::selectionChanged, this, &AppsTable::showSelection);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &AppsTable::selectionMoved);
    showSelection();
}

void AppsTable::showSelection()
{
    // Clearing the row for an app the search hides would otherwise reach selectionMoved() as if
    // the user had deselected it.
    m_showing = true;
    const auto &selected = m_apps.selected();
    const int row = selected ? m_model.rowOf(*selected) : -1;
    // A selected app the search hides stays selected in the store; the table just shows no row.
    if (row < 0)
        selectionModel()->clearSelection();
    else
        selectionModel()->setCurrentIndex(m_model.index(row, AppsTableModel::name),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_showing = false;
}

void AppsTable::selectionMoved()
{
    if (m_showing)
        return;
    const QModelIndexList rows = selectionModel()->selectedRows(AppsTableModel::name);
    std::optional<std::string> id;
    if (!rows.isEmpty())
        id = rows.front().data(AppsTableModel::kIdRole).toString().toStdString();
    // Rows the search hid leave the table without a selection; the store keeps the app selected.
    if (!id && m_apps.selected() && m_model.rowOf(*m_apps.selected()) < 0)
        return;
    // An unchanged id is not written back to the store.
    if (id != m_apps.selected())
        m_apps.select(id);
}

void AppsTable::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    // Space ends here even on a row that cannot be ticked, so the tree view's own handling of the
    // key never sees it. With no current row it goes to the base class.
    if (event->key() == Qt::Key_Space && current.isValid()) {
        // The current cell is usually the name, so the tick cell of the same row is looked up.
        const QModelIndex tick = m_model.index(current.row(), AppsTableModel::tick);
        if (m_model.flags(tick) & Qt::ItemIsUserCheckable)
            m_model.setData(tick, {}, Qt::CheckStateRole);
        return;
    }
    QTreeView::keyPressEvent(event);
}

} // namespace sorvik

#include "moc_AppsTable.cpp"
