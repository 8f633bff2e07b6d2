#pragma once
// The lines of the Trash review sheet: each Trash folder as a header with its box, then its items in
// the chosen order, each with its box, icon, name, size and the day it was trashed. Holds the listing,
// the ticks and the order the sheet shows; the delete list is always taken in the listing's order.

#include "Disk_Sorvik/review/TickListModel.h"
#include "SorvikKit/cleaning/TrashSelection.h"
#include "SorvikKit/cleaning/TrashSort.h"
#include "shared/core/Clock.h"

#include <functional>

namespace sorvik {

class TrashReviewModel : public TickListModel
{
    Q_OBJECT
public:
    TrashReviewModel(TrashListing listing, TrashSelection selection, TrashSort sort, SystemTime now,
                     QObject *parent = nullptr);

    const TrashListing &listing() const { return m_listing; }
    const TrashSelection &selection() const { return m_selection; }
    TrashSort sort() const { return m_sort; }
    void setSort(TrashSort sort);
    // A new listing: ticks of items that left are dropped, new items come in unticked.
    void setListing(TrashListing listing);
    // Opens a Trash folder in the file manager.
    void setShow(std::function<void(const std::string &)> show) { m_show = std::move(show); }

    int rowCount(const QModelIndex &parent = {}) const override;
    TickRow line(int row) const override;
    void press(int row, TickRow::Part part) override;

    // The line of an item, or -1.
    int rowOf(const std::string &path) const;

signals:
    void ticksChanged();

private:
    struct Line
    {
        std::size_t trash = 0;
        std::optional<std::size_t> item; // index into the trash's items; none for the header
    };
    void rebuild();

    TrashListing m_listing;
    TrashSelection m_selection;
    TrashSort m_sort;
    SystemTime m_now;
    std::vector<Line> m_lines;
    std::function<void(const std::string &)> m_show;
};

} // namespace sorvik
