#pragma once
// The Search page's results: one row per hit in the engine's order, ticks for deletion, one selected row,
// headers that ask the engine for another order, a context menu (Show in Files, Preview, Show in
// Overview, Copy Path, Delete…), a double-click to show the file, the space bar to preview it and Return to
// tick it.

#include "SorvikUI/files/FileActions.h"
#include "shared/core/Clock.h"

#include <QStringList>
#include <QTableView>

#include <functional>
#include <string>

class QMenu;

namespace sorvik {

class JobCenter;
class NavigationModel;
class OverviewStore;
class SearchResultsModel;
class SearchStore;
struct SearchItem;

class SearchTable : public QTableView
{
    Q_OBJECT
public:
    // What the rows hand to the desktop; the app passes the file manager and the preview window.
    using Desktop = FileActions;

    SearchTable(SearchStore &search, JobCenter &jobs, OverviewStore &overview, NavigationModel &navigation,
                const Clock &clock, std::string home, Desktop desktop = FileActions::desktop(),
                QWidget *parent = nullptr);

    SearchResultsModel *results() const { return m_model; }
    // The context menu of the row, as it would open; null for no row.
    QMenu *menuFor(int row);
    // The single-item deletion: asks, then deletes only that hit.
    void confirmDelete(const std::string &path);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // Shares the width between the columns: each at its ideal width when there is room (the rest to Name
    // and Where), else each shrunk alike towards its minimum.
    void fitColumns();
    void showSortOrder();
    void headerClicked(int section);
    void rowsReplaced();
    // The selected row is the store's.
    void followSelection();
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void openMenu(const QPoint &at);
    void showInFiles(const SearchItem &hit);
    void preview(const SearchItem &hit);
    void showInOverview(const SearchItem &hit);

    SearchStore &m_search;
    JobCenter &m_jobs;
    OverviewStore &m_overview;
    NavigationModel &m_navigation;
    Desktop m_desktop;
    SearchResultsModel *m_model;
    // The order the header shows: set from the query when the table comes on screen, then by clicks.
    int m_shownSort = -1;
    Qt::SortOrder m_shownOrder = Qt::AscendingOrder;
    bool m_restoring = false;
};

} // namespace sorvik
