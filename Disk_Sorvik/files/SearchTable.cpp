/*
 * Shows the search hits as a table in which the SearchStore holds the state and the view follows
 * it. Clicks on rows and headers are sent to the store as a selected path or a new query, and the
 * signals of the store and the model bring the selection back through followSelection. m_restoring
 * is set while the table moves its own selection, so that change is not sent to the store again.
 * Keys, the context menu and double clicks end in a few actions on one hit, with deletion behind a
 * confirmation.
 */
#include "Disk_Sorvik/files/SearchTable.h"

#include "Disk_Sorvik/files/RowKey.h"
#include "Disk_Sorvik/files/SearchResultsModel.h"
#include "Disk_Sorvik/files/SearchTableDelegate.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/files/SearchStore.h"
#include "SorvikKit/overview/OverviewStore.h"
#include "SorvikKit/shell/NavigationModel.h"
#include "SorvikUI/controls/ConfirmAlert.h"
#include "SorvikUI/controls/QtText.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>

namespace sorvik {
namespace {

using Column = SearchResultsModel::Column;
using Sort = SearchQuery::Sort;

// The header's column and direction for each order; none for the engine's best matches.
std::pair<int, Qt::SortOrder> indicator(Sort sort)
{
    switch (sort) {
    case Sort::name:
        return { Column::name, Qt::AscendingOrder };
    case Sort::size:
        return { Column::size, Qt::DescendingOrder };
    case Sort::modified:
        return { Column::modified, Qt::DescendingOrder };
    case Sort::best:
        break;
    }
    return { -1, Qt::AscendingOrder };
}

// The reverse of indicator for the three sortable columns. The tick, the folder and the kind have
// no order, and headerClicked then puts the old arrow back.
std::optional<Sort> sortOf(int column)
{
    switch (column) {
    case Column::name:
        return Sort::name;
    case Column::size:
        return Sort::size;
    case Column::modified:
        return Sort::modified;
    default:
        return std::nullopt;
    }
}

struct Width
{
    int column;
    int minimum;
    int ideal;
};

constexpr int kTickWidth = 28;
// The minimums add up to 530 and the ideals to 844. The names and the folders must stay the first
// two entries, because fitColumns divides spare width by their ideals.
constexpr Width kWidths[] = { { Column::name, 180, 300 },
                              { Column::where, 120, 240 },
                              { Column::size, 70, 84 },
                              { Column::modified, 90, 110 },
                              { Column::kind, 70, 110 } };

} // namespace

SearchTable::SearchTable(SearchStore &search, JobCenter &jobs, OverviewStore &overview, NavigationModel &navigation,
                         const Clock &clock, std::string home, Desktop desktop, QWidget *parent)
    : QTableView(parent)
    , m_search(search)
    , m_jobs(jobs)
    , m_overview(overview)
    , m_navigation(navigation)
    , m_desktop(std::move(desktop))
    , m_model(new SearchResultsModel(search, jobs, clock, std::move(home), this))
{
    setObjectName(QStringLiteral("search.results"));
    setAccessibleName(QStringLiteral("Search results"));
    setModel(m_model);
    setItemDelegate(new SearchTableDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The arrows move through the rows; Tab goes on to the next control, not cell by cell through the row.
    setTabKeyNavigation(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Without tracking, mouseMoveEvent would come only with a button held down and the cursor
    // would not change on hover.
    setMouseTracking(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(24);

    QHeaderView *header = horizontalHeader();
    header->setMinimumSectionSize(28);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Must follow the call above, which sets the mode for all columns and would undo this one.
    header->setSectionResizeMode(Column::tick, QHeaderView::Fixed);
    header->resizeSection(Column::tick, kTickWidth);
    fitColumns();
    showSortOrder();

    connect(header, &QHeaderView::sectionClicked, this, &SearchTable::headerClicked);
    connect(m_model, &SearchResultsModel::rowsReplaced, this, &SearchTable::rowsReplaced);
    connect(&m_search, &SearchStore::changed, this, &SearchTable::followSelection);
    connect(this, &QWidget::customContextMenuRequested, this, &SearchTable::openMenu);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (const SearchItem *hit = m_model->item(index.row()))
            showInFiles(*hit);
    });
    rowsReplaced();
}

void SearchTable::showEvent(QShowEvent *event)
{
    // The changed signal leads to followSelection alone, so the arrow is read from the query again
    // whenever the table appears.
    showSortOrder();
    QTableView::showEvent(event);
}

void SearchTable::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

void SearchTable::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    // A tick box that can be clicked shows the pointing hand, as the page's other controls do.
    const Qt::ItemFlags flags = indexAt(event->position().toPoint()).flags();
    // Both flags are needed, so a tick box that is disabled keeps the normal cursor, as does the
    // empty area, whose index has no flags.
    if (flags.testFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

// Between minimum and ideal the columns shrink in step: with room for 687, shrink is (687 - 530) /
// 314 = 0.5, so the names get 240 and the size 77. Below 530 they stay at their minimums and the
// table is wider than its viewport.
void SearchTable::fitColumns()
{
    int minimum = 0;
    int ideal = 0;
    for (const Width &width : kWidths) {
        minimum += width.minimum;
        ideal += width.ideal;
    }
    const int room = viewport()->width() - kTickWidth;
    const double shrink = room >= ideal ? 1.0 : std::max(0.0, double(room - minimum) / (ideal - minimum));
    const int spare = std::max(0, room - ideal);
    int used = 0;
    for (const Width &width : kWidths) {
        int size = width.minimum + int((width.ideal - width.minimum) * shrink);
        // Extra width goes to names and folders as 300 to 240. A room of 872 leaves 28 spare,
        // shared as 15 and 12, and the pixel lost to rounding is added to the names below.
        if (width.column == Column::name || width.column == Column::where)
            size += spare * width.ideal / (kWidths[0].ideal + kWidths[1].ideal);
        horizontalHeader()->resizeSection(width.column, size);
        used += size;
    }
    // What rounding left over goes to the names, so the rows reach the edge.
    if (room > used)
        horizontalHeader()->resizeSection(Column::name, horizontalHeader()->sectionSize(Column::name) + room - used);
}

void SearchTable::showSortOrder()
{
    std::tie(m_shownSort, m_shownOrder) = indicator(m_search.query().sort);
    const QSignalBlocker quiet(horizontalHeader());
    horizontalHeader()->setSortIndicator(m_shownSort, m_shownOrder);
}

void SearchTable::headerClicked(int section)
{
    // Each column keeps one direction; the header does not flip it.
    const auto sort = sortOf(section);
    // A click on a column without an order leaves these values alone, so the lines below restore
    // the arrow that was there.
    if (sort)
        std::tie(m_shownSort, m_shownOrder) = indicator(*sort);
    {
        const QSignalBlocker quiet(horizontalHeader());
        horizontalHeader()->setSortIndicator(m_shownSort, m_shownOrder);
    }
    if (!sort || m_search.query().sort == *sort)
        return;
    // Copies the whole query and changes the order alone, so the words and filters carry over.
    SearchQuery query = m_search.query();
    query.sort = *sort;
    m_search.setQuery(std::move(query));
}

// A model reset drops the view's current row, so the selection is looked up again by its path.
void SearchTable::rowsReplaced()
{
    followSelection();
}

void SearchTable::followSelection()
{
    const auto &selected = m_search.selection();
    const int row = selected ? m_model->row(*selected) : -1;
    // Nothing to do when the right row is already current and selected. With no match, row is -1,
    // which equals the row of an invalid current index.
    if (row == currentIndex().row() && (row < 0 || selectionModel()->isRowSelected(row)))
        return;
    // The calls below reach currentChanged at once. Without the flag, a selected path that is
    // missing from the new rows would be erased from the store instead of merely not shown.
    m_restoring = true;
    if (row >= 0) {
        setCurrentIndex(m_model->index(row, Column::name));
    } else {
        clearSelection();
        setCurrentIndex({});
    }
    m_restoring = false;
}

void SearchTable::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_restoring)
        return;
    const SearchItem *hit = m_model->item(current.row());
    m_search.setSelection(hit ? std::optional(hit->path.display) : std::nullopt);
}

void SearchTable::keyPressEvent(QKeyEvent *event)
{
    const RowKey key = rowKeyOf(*event);
    if (key == RowKey::other)
        return QTableView::keyPressEvent(event);
    // Space previews the selected row and Return ticks it; neither goes anywhere else, with or without a
    // selection.
    event->accept();
    const auto &selected = m_search.selection();
    const int row = selected ? m_model->row(*selected) : -1;
    const SearchItem *hit = m_model->item(row);
    if (!hit)
        return;
    if (key == RowKey::preview)
        return preview(*hit);
    // The empty value names no wanted state, so the model has to work out the new one.
    m_model->setData(m_model->index(row, SearchResultsModel::tick), {}, Qt::CheckStateRole);
}

QMenu *SearchTable::menuFor(int row)
{
    const SearchItem *found = m_model->item(row);
    if (!found)
        return nullptr;
    // A copy, because the model may replace its items while the menu is open and the actions run
    // later.
    const SearchItem hit = *found;
    auto *menu = new QMenu(this);
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Show in Files"), QKeySequence(QStringLiteral("Ctrl+Alt+R")), this,
                    [this, hit] { showInFiles(hit); });
    menu->addAction(QStringLiteral("Preview"), this, [this, hit] { preview(hit); });
    menu->addAction(QStringLiteral("Show in Overview"), this, [this, hit] { showInOverview(hit); });
    menu->addAction(QStringLiteral("Copy Path"), QKeySequence(QStringLiteral("Ctrl+Alt+C")), this,
                    [hit] { FileActions::copy(qtText(hit.path.display)); });
    if (SearchStore::canBeTicked(hit)) {
        menu->addSeparator();
        QAction *remove =
            menu->addAction(QStringLiteral("Delete…"), this, [this, path = hit.path.display] { confirmDelete(path); });
        remove->setEnabled(m_jobs.isIdle());
    }
    return menu;
}

void SearchTable::openMenu(const QPoint &at)
{
    const QModelIndex index = indexAt(at);
    if (!index.isValid())
        return;
    if (QMenu *menu = menuFor(index.row()))
        menu->popup(viewport()->mapToGlobal(at));
}

void SearchTable::showInFiles(const SearchItem &hit)
{
    // A path marked lossy is not passed on as text, and such a try does not add to the recent
    // searches.
    if (hit.path.lossy)
        return;
    m_search.addRecent(m_search.query());
    m_desktop.showInFiles({ qtText(hit.path.display) });
}

void SearchTable::preview(const SearchItem &hit)
{
    if (!hit.path.lossy)
        m_desktop.preview(qtText(hit.path.display));
}

void SearchTable::showInOverview(const SearchItem &hit)
{
    const std::string target = hit.type == SearchItem::ItemType::folder
        ? hit.path.display
        : QFileInfo(qtText(hit.path.display)).path().toStdString();
    m_search.addRecent(m_search.query());
    m_navigation.setSelection(SidebarItem::overview);
    // The callback tests this pointer, so an overview store destroyed before it runs is left
    // alone.
    QPointer<OverviewStore> overview(&m_overview);
    m_overview.browse([overview, target] {
        if (overview)
            overview->open(target);
    });
}

void SearchTable::confirmDelete(const std::string &path)
{
    // Looked up again by path, since the answer may have changed since the menu opened.
    const SearchItem *hit = m_search.item(path);
    if (!hit || !SearchStore::canBeTicked(*hit))
        return;
    const QString title = QStringLiteral("Delete 1 item (%1)?").arg(qtText(Format::bytes(hit->allocatedBytes)));
    const QString message = qtText(PathText::shown(hit->name.display)) +
        QStringLiteral("\n\nIt won’t go to the Trash. This can’t be undone.");
    QPointer<SearchStore> search(&m_search);
    ConfirmAlert::present(this, title, message, QStringLiteral("Delete"), [search, path] {
        if (!search)
            return;
        // The order matters: clearing first leaves this path as the sole tick, and it also means
        // toggle turns the tick on even if it was set before. The other ticks are given up.
        search->clearChecked();
        search->toggle(path);
        search->deleteChecked();
    });
}

} // namespace sorvik

#include "moc_SearchTable.cpp"
