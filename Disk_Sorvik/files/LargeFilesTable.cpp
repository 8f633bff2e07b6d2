/*
 * Keeps a table view and the large files store in step, and offers the actions on a single row.
 * refresh copies items, ticks and busy state from the store and the jobs into the model, then
 * followSelection brings the view's selection to the store's. A pick by the user goes the other
 * way through selectionPicked; m_following stops the view from reporting its own changes as picks,
 * and m_shownSelection remembers the selection last dealt with.
 */
#include "Disk_Sorvik/files/LargeFilesTable.h"

#include "Disk_Sorvik/files/LargeFilesDelegate.h"
#include "Disk_Sorvik/files/LargeFilesTableModel.h"
#include "Disk_Sorvik/files/RowKey.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/files/LargeFilesStore.h"
#include "SorvikKit/records/ScanScope.h"
#include "SorvikUI/controls/ConfirmAlert.h"
#include "SorvikUI/controls/QtText.h"
#include "shared/text/Format.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QResizeEvent>

namespace sorvik {
namespace {

using Model = LargeFilesTableModel;

// The ideals are the starting widths and also the ratio, 320 to 240, in which fitColumns shares
// out the space; the minimums hold in a narrow window.
constexpr int kNameMinimum = 180;
constexpr int kNameIdeal = 320;
constexpr int kLocationMinimum = 140;
constexpr int kLocationIdeal = 240;

} // namespace

LargeFilesTable::LargeFilesTable(LargeFilesStore &large, CleanupStore &cleanup, JobCenter &jobs, FileActions actions,
                                 QWidget *parent)
    : QTableView(parent)
    , m_large(large)
    , m_cleanup(cleanup)
    , m_jobs(jobs)
    , m_actions(std::move(actions))
    , m_model(new Model(
          ScanScope::homeDirectory(), [&large](const std::string &path) { large.toggle(path); }, this))
{
    setObjectName(QStringLiteral("largeFiles.table"));
    setAccessibleName(tr("Large files"));
    setModel(m_model);
    setItemDelegate(new LargeFilesDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The arrows move through the rows; Tab goes on to the next control, not cell by cell through the row.
    setTabKeyNavigation(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    setAlternatingRowColors(true);
    setMouseTracking(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are 18 + 10 = 28 pixels high; as the height is fixed, the delegate's size hint does not
    // decide it.
    verticalHeader()->setDefaultSectionSize(LargeFilesDelegate::kIconSide + 10);

    QHeaderView *header = horizontalHeader();
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(Model::checkColumn, QHeaderView::Fixed);
    header->resizeSection(Model::checkColumn, 28);
    header->setMinimumSectionSize(28);
    header->resizeSection(Model::nameColumn, kNameIdeal);
    header->resizeSection(Model::sizeColumn, 90);
    header->resizeSection(Model::openedColumn, 120);
    header->resizeSection(Model::modifiedColumn, 120);
    header->resizeSection(Model::locationColumn, kLocationIdeal);
    setSortingEnabled(true);
    sortByColumn(Model::sizeColumn, Qt::DescendingOrder);
    // The check box column has nothing to sort by: a click there leaves the order as it was.
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this, header](int section, Qt::SortOrder) {
        if (section == Model::checkColumn) {
            // Setting the indicator would emit the same signal again and set off another sort, so
            // the header is silenced while it goes back to the column and order the model reports.
            QSignalBlocker quiet(header);
            header->setSortIndicator(m_model->sortColumn(), m_model->sortOrder());
        }
    });

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = indexAt(at);
        QMenu *menu = menuFor(index.isValid() ? index.row() : -1);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // An empty menu is never shown, so it would never close and delete itself; it has to be
        // removed here.
        if (menu->isEmpty())
            return menu->deleteLater();
        menu->popup(viewport()->mapToGlobal(at));
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() != Model::checkColumn)
            showInFiles(index.row());
    });
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &LargeFilesTable::selectionPicked);
    connect(&large, &LargeFilesStore::changed, this, &LargeFilesTable::refresh);
    connect(&jobs, &JobCenter::runningChanged, this, &LargeFilesTable::refresh);
    refresh();
}

// ---- following the store -----------------------------------------------------------------------

void LargeFilesTable::refresh()
{
    const auto &result = m_large.result();
    // Without a result the table is empty. The items go in first, because followSelection looks up
    // the row of the selected path among them.
    m_model->setItems(result ? result->items : std::vector<LargeItem> {},
                      result && result->folderOpenedDates == FolderOpenedDates::unavailable);
    m_model->setChecked(m_large.checked());
    m_model->setBusy(!m_jobs.isIdle());
    followSelection();
}

void LargeFilesTable::followSelection()
{
    const auto &selection = m_large.selection();
    const auto row = selection ? m_model->rowOf(*selection) : std::nullopt;
    // A selection set to a path no row has, while the table is on screen, returns to none.
    if (m_onScreen && selection && !row && selection != m_shownSelection) {
        // Happens only to a selection newly set to a path without a row. One that was already
        // shown and has lost its row, after a new result for instance, stays in the store and is
        // merely not highlighted.
        m_shownSelection.reset();
        return m_large.setSelection(std::nullopt);
    }
    m_shownSelection = selection;
    const int wanted = row.value_or(-1);
    const QModelIndexList selected = selectionModel()->selectedRows();
    const int shown = selected.size() == 1 ? selected.front().row() : -1;
    // No selected row and several selected rows both give -1 for shown, so the size is checked too
    // before the view is left alone.
    if (shown == wanted && selected.size() <= 1)
        return;
    const QModelIndex current = m_model->index(wanted, Model::nameColumn);
    // The selection model signals during the calls below. Without the flag selectionPicked would
    // take that for a pick by the user and, when the selection is cleared here, erase it in the
    // store.
    m_following = true;
    if (current.isValid()) {
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(current);
    } else {
        selectionModel()->clearSelection();
    }
    m_following = false;
}

void LargeFilesTable::selectionPicked()
{
    if (m_following)
        return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    const LargeItem *item = rows.isEmpty() ? nullptr : m_model->item(rows.front().row());
    m_shownSelection = item ? std::optional(item->path.display) : std::nullopt;
    m_large.setSelection(m_shownSelection);
}

void LargeFilesTable::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

void LargeFilesTable::fitColumns()
{
    QHeaderView *header = horizontalHeader();
    int fixed = 0;
    for (int column : { Model::checkColumn, Model::sizeColumn, Model::openedColumn, Model::modifiedColumn })
        fixed += header->sectionSize(column);
    const int left = viewport()->width() - fixed;
    // A viewport 900 wide, less 28 + 90 + 120 + 120 = 358, leaves 542: the name gets 542 * 320 /
    // 560 = 309 and the location 233. At 600 wide only 242 is left, so both take their minimums,
    // and 180 + 140 = 320 is more than the viewport can show at once.
    const int name = std::max(kNameMinimum, left * kNameIdeal / (kNameIdeal + kLocationIdeal));
    header->resizeSection(Model::nameColumn, name);
    header->resizeSection(Model::locationColumn, std::max(kLocationMinimum, left - name));
}

void LargeFilesTable::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // The selection the table finds when it comes on screen is left as it is.
    m_onScreen = true;
    // Counting it as already shown keeps followSelection from dropping it if no row has that path.
    m_shownSelection = m_large.selection();
}

void LargeFilesTable::hideEvent(QHideEvent *event)
{
    m_onScreen = false;
    QTableView::hideEvent(event);
}

// ---- row actions -------------------------------------------------------------------------------

void LargeFilesTable::showInFiles(int row)
{
    const LargeItem *item = m_model->item(row);
    if (item && !item->path.lossy)
        m_actions.showInFiles({ qtText(item->path.display) });
}

void LargeFilesTable::preview(int row)
{
    const LargeItem *item = m_model->item(row);
    if (item && !item->path.lossy)
        m_actions.preview(qtText(item->path.display));
}

QMenu *LargeFilesTable::menuFor(int row)
{
    auto *menu = new QMenu(this);
    const LargeItem *item = m_model->item(row);
    if (!item)
        return menu;
    const QString path = qtText(item->path.display);
    const bool lossy = item->path.lossy;
    // Preview and show act on the file behind the path, so a lossy path turns them off; copying
    // needs the text alone.
    menu->addAction(tr("Preview"), this, [this, row] { preview(row); })->setEnabled(!lossy);
    menu->addAction(tr("Show in Files"), this, [this, row] { showInFiles(row); })->setEnabled(!lossy);
    menu->addAction(tr("Copy Path"), this, [path] { FileActions::copy(path); });
    if (Model::canBeTicked(*item)) {
        menu->addSeparator();
        // Captures a copy of the item, not its row, so the confirmation is about the item the menu
        // was opened on even if the rows have changed since.
        menu->addAction(tr("Delete…"), this, [this, copy = *item] { confirmDelete(copy); });
    }
    return menu;
}

QString LargeFilesTable::confirmationText(const LargeItem &item)
{
    return Model::name(item) + QStringLiteral("\n\n") + tr("They won’t go to the Trash. This can’t be undone.");
}

void LargeFilesTable::confirmDelete(const LargeItem &item)
{
    if (!Model::canBeTicked(item))
        return;
    QPointer<LargeFilesTable> self(this);
    // The alert answers later through a callback, when the referenced item may be gone, so the
    // path is copied. The ticks play no part in this deletion.
    const std::string path = item.path.display;
    ConfirmAlert::present(this, tr("Delete 1 item (%1)?").arg(qtText(Format::bytes(item.allocatedBytes))),
                          confirmationText(item), tr("Delete"), [self, path] {
                              if (self)
                                  self->m_cleanup.deleteItems({ path }, CleanupStore::Kind::large);
                          });
}

void LargeFilesTable::keyPressEvent(QKeyEvent *event)
{
    // Space previews the selected row and Return ticks it; both are taken even when nothing is selected, so
    // Return never reaches a button of the page.
    const RowKey key = rowKeyOf(*event);
    if (key == RowKey::other)
        return QTableView::keyPressEvent(event);
    event->accept();
    const auto &selection = m_large.selection();
    const auto row = selection ? m_model->rowOf(*selection) : std::nullopt;
    if (!row)
        return;
    if (key == RowKey::preview)
        return preview(*row);
    // Goes through the model's check cell, not straight to the store; the value passed is empty,
    // so it does not say whether to tick or untick.
    m_model->setData(m_model->index(*row, Model::checkColumn), {}, Qt::CheckStateRole);
}

} // namespace sorvik

#include "moc_LargeFilesTable.cpp"
