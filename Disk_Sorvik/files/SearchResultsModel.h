#pragma once
// The rows of the search results table, the search store's latest answer in the engine's order: a tick
// for every hit that can be deleted, the name, the folder that holds it, its size, when it was modified
// and its kind. Ticking goes to the store; the rows follow the store.

#include "SorvikKit/records/SearchResults.h"
#include "shared/core/Clock.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace sorvik {

class JobCenter;
class SearchStore;

class SearchResultsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { tick, name, where, size, modified, kind, columnCount_ };
    // Whether a hit that cannot be deleted has vanished from disk since the scan (name column).
    static constexpr int kGoneRole = Qt::UserRole + 1;

    SearchResultsModel(SearchStore &search, JobCenter &jobs, const Clock &clock, std::string home,
                       QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const SearchItem *item(int row) const;
    // The row of the first hit with this path, or -1.
    int row(const std::string &path) const;
    // The modified column's text: a relative time within the last week (or in the future), else the date.
    static QString modifiedText(SystemTime modified, SystemTime now);

signals:
    // The rows were replaced by a new answer (or cleared).
    void rowsReplaced();

private:
    void follow();
    void checkGone();
    QVariant display(const SearchItem &hit, int column) const;
    QVariant toolTip(const SearchItem &hit, int column) const;

    SearchStore &m_search;
    JobCenter &m_jobs;
    const Clock &m_clock;
    std::string m_home;
    std::uint64_t m_version = 0;
    // A copy of the answer's hits, in its order, replaced only between a reset's two halves.
    std::vector<SearchItem> m_items;
    std::set<std::string> m_checked;
    bool m_busy = false;
    std::set<std::string> m_gone;
};

} // namespace sorvik
