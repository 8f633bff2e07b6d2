#pragma once
// Draws the search results' cells: the name with the parts that matched the words in semibold, a note on
// hits gone since the scan, and the folder, date and kind in the secondary ink.

#include "SorvikKit/records/SearchResults.h"

#include <QStyledItemDelegate>

#include <vector>

namespace sorvik {

class SearchTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct Run
    {
        QString text;
        bool matched = false;
        bool operator==(const Run &) const = default;
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    // The name cut into plain and matched runs. Ranges count Unicode scalars, are taken in order of their
    // start, cut at the name's end; overlapping ranges mark their union, and a range that ends before an
    // earlier one marks nothing.
    static std::vector<Run> runs(const QString &name, const std::vector<SearchItem::MatchRange> &ranges);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    void paintName(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
};

} // namespace sorvik
