#pragma once
// The rows of the Large Files table: one per item of the listing, in six columns (check box, name,
// size, last opened, modified, location), sorted stably by one column. A row's check box exists only
// for an item that can be deleted (selectable, and with a path that is not lossy) and accepts clicks
// only while no long job runs; a click asks the store to flip it.

#include "SorvikKit/records/LargeItems.h"

#include <QAbstractTableModel>

#include <unicode/coll.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvik {

class LargeFilesTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { checkColumn, nameColumn, sizeColumn, openedColumn, modifiedColumn, locationColumn, kColumns };
    enum Role {
        PathRole = Qt::UserRole + 1,
        SecondaryRole, // bool: drawn in the muted ink
        BadgeRole, // "Safe", "Review" or "Keep" for an item a cleaning rule knows
        BadgeHelpRole, // the rule's title
        ToolRole, // the tool the rule belongs to
    };

    using Toggle = std::function<void(const std::string &path)>;

    LargeFilesTableModel(std::string home, Toggle toggle, QObject *parent = nullptr);
    ~LargeFilesTableModel() override;

    void setItems(const std::vector<LargeItem> &items, bool folderOpenedDatesUnavailable);
    void setChecked(const std::set<std::string> &checked);
    // While a long job runs no check box takes a click.
    void setBusy(bool busy);

    // The item shown in a row, after sorting.
    const LargeItem *item(int row) const;
    // The row that shows the first item with this path.
    std::optional<int> rowOf(const std::string &path) const;
    static bool canBeTicked(const LargeItem &item);
    // The last component of the item's path.
    static QString name(const LargeItem &item);
    // A row's keys, for screen readers (its cells' description): Return ticks a row that can be ticked,
    // Space previews one whose path is exact. The Search table's rows say the same.
    static QString keysText(bool tickable, bool previewable);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    // Equal rows keep the listing's order. The check box column does not sort.
    void sort(int column, Qt::SortOrder order) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

private:
    QVariant displayed(const LargeItem &item, int column) const;
    QVariant tooltip(const LargeItem &item, int column) const;
    bool less(const LargeItem &a, const LargeItem &b, int column) const;
    // Names in the locale's order, case aside, numbers in them compared as numbers.
    bool textLess(const QString &a, const QString &b) const;
    void applyOrder();

    std::string m_home;
    Toggle m_toggle;
    std::vector<LargeItem> m_items;
    std::vector<std::size_t> m_order;
    std::set<std::string> m_checked;
    bool m_folderDatesUnavailable = false;
    bool m_busy = false;
    int m_sortColumn = sizeColumn;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    std::unique_ptr<icu::Collator> m_collator;
};

} // namespace sorvik
